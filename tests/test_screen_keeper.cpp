// A window kept inside the screen is fitted where the program put it, with
// its frame once the window manager has given it one.
#include "widgets/ScreenFit.h"

#include <QDialog>
#include <QScreen>
#include <QTest>

using namespace vantry;

class TestScreenKeeper : public QObject {
    Q_OBJECT

private slots:
    // Placed flush with the screen's bottom right with no frame allowed for: once
    // its own frame is known, the window, frame included, is moved inside.
    void frameLargerThanGuessedIsFittedIn()
    {
        QDialog dialog;
        dialog.setFixedSize(300, 200);
        keepInsideScreen(&dialog);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint place = available.bottomRight() - QPoint(299, 199);
        dialog.setGeometry(QRect(place, dialog.size()));
        dialog.show();
        QTRY_VERIFY2(available.contains(dialog.frameGeometry()), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                         .arg(dialog.frameGeometry().x()).arg(dialog.frameGeometry().y())
                         .arg(dialog.frameGeometry().width()).arg(dialog.frameGeometry().height())));
        QCOMPARE(dialog.size(), QSize(300, 200));
    }
};

QTEST_MAIN(TestScreenKeeper)
#include "test_screen_keeper.moc"
