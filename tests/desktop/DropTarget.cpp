// A drop target for the desktop tier: a window that takes whatever is dropped on
// it and writes each of its formats into a file of the directory it is given, as
// a reference manager or a file manager receives a drop.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>

namespace {

class DropTarget : public QLabel {
public:
    explicit DropTarget(const QString& dir) : dir_(dir)
    {
        setWindowTitle(QStringLiteral("Drop Target"));
        setText(QStringLiteral("Drop here"));
        setAlignment(Qt::AlignCenter);
        setAcceptDrops(true);
        resize(300, 240);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        write(QStringLiteral("entered"), event->mimeData()->formats().join(QLatin1Char('\n')).toUtf8());
        event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        const QMimeData* data = event->mimeData();
        for (const QString& format : data->formats())
            write(QString(format).replace(QLatin1Char('/'), QLatin1Char('_')), data->data(format));
        event->acceptProposedAction();
        // Last, so that a reader that sees it finds every format written.
        write(QStringLiteral("dropped"), data->formats().join(QLatin1Char('\n')).toUtf8());
        setText(QStringLiteral("Dropped"));
    }

private:
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(QDir(dir_).filePath(name + QStringLiteral(".part")));
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()) {
            file.close();
            QFile::remove(QDir(dir_).filePath(name));
            file.rename(QDir(dir_).filePath(name));
        }
    }

    QString dir_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    DropTarget target(QString::fromLocal8Bit(argv[1]));
    target.show();
    return app.exec();
}
