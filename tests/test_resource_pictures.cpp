// The program's pictures read by the built-in decoder alone are the pictures Qt reads.
#include "widgets/Resources.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

using namespace vantry;

// Checks, picture by picture, that resourcePicture() gives the size and the pixels that Qt's own
// QPixmap gives for the same resource path.
class ResourcePicturesTest : public QObject {
    Q_OBJECT
private slots:
    void sameAsQtReadsThem_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("splash picture") << QStringLiteral(":/title.png") << QSize(461, 175);
        QTest::newRow("window icon") << QStringLiteral(":/vantry-64.png") << QSize(64, 64);
    }

    void sameAsQtReadsThem()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        // QImage's comparison also looks at the pixel format, so both sides are converted to
        // ARGB32; equal pictures held in different formats would fail otherwise.
        const QImage read = resourcePicture(path).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(read.size(), size);
        QCOMPARE(read, QPixmap(path).toImage().convertToFormat(QImage::Format_ARGB32));
    }
};

QTEST_MAIN(ResourcePicturesTest)
#include "test_resource_pictures.moc"
