/*
 * Builds, in plain Qt widgets, the same things a start-up has to put together, so that its time
 * can serve as a floor. bareStartUp() sets the wait cursor, draws the splash, reads the data
 * through a RawSession, fills a BareWindow and then makes the query dialog; bareWindowOnly() does
 * just the data work and the window. Both hand their objects back in one BareStartUp, which owns
 * them. The dialog's author box reads the session's author list in place, so the session has to be
 * loaded before the dialog is made and must go after it.
 */
#include "BareStartUp.h"
#include "BareWindow.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStringListModel>
#include <QTimer>
#include <QWindow>


namespace vantry::bench {
namespace {

// Every author's name as the engine gave it, decoded when a row is shown.
class AuthorNames final : public QAbstractListModel {
public:
    // Only a reference is kept, so the vector must outlive the model. The model sends no change
    // signals either: authors added later would not reach a view that has already asked for the
    // row count.
    AuthorNames(const std::vector<RawSession::Author>& authors, QObject* parent)
        : QAbstractListModel(parent), authors_(authors)
    {
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(authors_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // An invalid index has row -1 and is caught by the sign test, which must come before the
        // cast to size_t.
        if (role != Qt::DisplayRole || index.row() < 0 || size_t(index.row()) >= authors_.size())
            return {};
        const std::string& name = authors_[size_t(index.row())].name;
        return QString::fromUtf8(name.data(), qsizetype(name.size()));
    }

private:
    const std::vector<RawSession::Author>& authors_;
};

// The colour goes into the label's own copy of the palette, so the parent and the other lines keep
// theirs.
QLabel* line(QWidget* parent, const QString& text, const QRect& geometry, const QColor& colour)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Shown, waited for until the window system has exposed it (for at most half
// a second), and drawn.
void showAndDraw(BareSplash* splash)
{
    splash->show();
    // The timer does more than measure: its timeout is an event, and that wakes WaitForMoreEvents
    // below. Without it the loop could sleep for good where no expose event ever comes.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(500);
    while (splash->windowHandle() && !splash->windowHandle()->isExposed() && limit.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // One more pass delivers a paint event that is already queued. If the panel has still not seen
    // one, repaint() draws at once instead of through the queue.
    QCoreApplication::processEvents();
    if (!splash->painted())
        splash->repaint();
}

} // namespace

BareSplash::BareSplash()
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFixedSize(488, 292);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    auto* panel = new QFrame(this);
    panel->setGeometry(rect());
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    QPalette teal = panel->palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    panel->setPalette(teal);
    panel->setAutoFillBackground(true);
    // Installed before the window is first shown, so that the first paint event is not missed;
    // showAndDraw() relies on it through painted().
    panel->installEventFilter(this);
    auto* picture = new QLabel(panel);
    picture->setGeometry(12, 13, 461, 175);
    picture->setAlignment(Qt::AlignCenter);
    // A picture that cannot be read gives a null image and so an empty label; the splash still
    // comes up.
    QImageReader reader(QStringLiteral(":/title.png"), "png");
    picture->setPixmap(QPixmap::fromImage(reader.read()));
    line(panel, QStringLiteral("The Kalmora Article Index Database"), {12, 178, 461, 16}, Qt::darkRed);
    // The program's own lines, in the order the file gives them.
    QFile file(QStringLiteral(":/splash.txt"));
    // Lines that start with # or hold no = are skipped. Of the others, what follows the first = is
    // kept, later ones included: "a=b=c" gives "b=c". The position in this list decides the place
    // and colour on the splash.
    QStringList texts;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QString& text : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
            if (!text.startsWith(QLatin1Char('#')) && text.contains(QLatin1Char('=')))
                texts << text.section(QLatin1Char('='), 1).trimmed();
    const int tops[] = {205, 221, 237, 260};
    // value() gives an empty text past the end of the list, so a short or missing file leaves
    // blank lines instead of reading out of range.
    for (int i = 0; i < 4; ++i)
        line(panel, texts.value(i), {12, tops[i], 462, i < 3 ? 20 : 19}, i < 3 ? Qt::yellow : Qt::red);
    // Centre minus centre gives the top left corner. On a 1920 x 1080 screen at the origin that is
    // (959, 539) - (243, 145) = (716, 394).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

// The panel covers the whole window, so its drawing is the window's.
bool BareSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint)
        painted_ = true;
    // The base class returns false, so the panel still gets the event and draws itself; painted_
    // is set just before that drawing.
    return QWidget::eventFilter(watched, event);
}

BareQueryDialog::BareQueryDialog(RawSession& raw, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Query Dialog"));
    setFixedSize(366, 185);
    const char* const checks[] = {"Article Type:", "QVR Issue #:", "Author Name:", "Keyword Select:",
                                  "Keyword Search:"};
    const int tops[] = {16, 44, 72, 97, 121};
    for (int i = 0; i < 5; ++i)
        (new QCheckBox(QString::fromLatin1(checks[i]), this))->setGeometry(7, tops[i], 114, 17);
    auto* types = new QComboBox(this);
    types->setGeometry(130, 16, 225, 20);
    types->addItems({QStringLiteral("Article"), QStringLiteral("Review"), QStringLiteral("Tip"),
                     QStringLiteral("Clinic"), QStringLiteral("Disk"), QStringLiteral("Misc")});
    types->setCurrentIndex(-1);
    auto* issue = new QSpinBox(this);
    issue->setGeometry(130, 42, 73, 26);
    issue->setRange(0, 100);
    auto* authors = new QComboBox(this);
    authors->setGeometry(130, 72, 225, 20);
    // The box is the model's parent and frees it. The model refers to the vector that
    // raw.authors() gives.
    authors->setModel(new AuthorNames(raw.authors(), authors));
    auto* keywords = new QComboBox(this);
    keywords->setGeometry(130, 96, 225, 20);
    keywords->setModel(new QStringListModel(keywords));
    (new QLineEdit(this))->setGeometry(130, 120, 225, 20);
    const char* const buttons[] = {"&OK", "&Cancel", "&SQL"};
    for (int i = 0; i < 3; ++i)
        (new QPushButton(QString::fromLatin1(buttons[i]), this))->setGeometry(90 + 92 * i, 152, 81, 27);
    // Placed below the dialog's fixed height of 185 and hidden: the widget is made, but not seen.
    auto* statement = new QPlainTextEdit(QStringLiteral("SELECT * FROM ARTICLE"), this);
    statement->setGeometry(3, 192, 360, 161);
    statement->setReadOnly(true);
    statement->hide();
}

BareStartUp::~BareStartUp()
{
    // The dialog must go first: the window is its parent and would otherwise delete it, and the
    // unique_ptr would then delete it a second time. The session is a member not reset here, so it
    // goes after this body, when nothing refers to its authors any more.
    dialog.reset();
    window.reset();
    splash.reset();
    if (hourGlass)
        QGuiApplication::restoreOverrideCursor();
}

std::unique_ptr<BareStartUp> bareStartUp(const QString& dir, const QString& title)
{
    auto started = std::make_unique<BareStartUp>();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Set right after the cursor, so that the destructor takes the cursor back even if a later
    // step throws.
    started->hourGlass = true;
    started->splash = std::make_unique<BareSplash>();
    showAndDraw(started->splash.get());
    started->raw = std::make_unique<RawSession>(dir);
    started->raw->loadAuthors();
    started->raw->openAllArticles();
    started->window = std::make_unique<BareWindow>(title);
    started->window->showArticle(*started->raw, QStringLiteral("Article 1/%1").arg(started->raw->articleCount()));
    // Made last, since it needs both the loaded authors and the window as its parent.
    started->dialog = std::make_unique<BareQueryDialog>(*started->raw, started->window.get());
    return started;
}

std::unique_ptr<BareStartUp> bareWindowOnly(const QString& dir, const QString& title)
{
    // The splash and the dialog stay null and hourGlass stays false, so the destructor leaves the
    // cursor alone.
    auto started = std::make_unique<BareStartUp>();
    started->raw = std::make_unique<RawSession>(dir);
    started->raw->loadAuthors();
    started->raw->openAllArticles();
    started->window = std::make_unique<BareWindow>(title);
    started->window->showArticle(*started->raw, QStringLiteral("Article 1/%1").arg(started->raw->articleCount()));
    return started;
}

} // namespace vantry::bench
