/*
 * Checks how a font family is picked from an ordered list of wanted names and a list of installed
 * ones. Each row gives the installed names and the families expected back; the wanted list is the
 * same throughout. The result is a list, so that a lack of any match can be answered with all the
 * wanted names.
 */
#include "query/QueryDialogFont.h"

#include <QTest>

using namespace vantry;

class TestQueryDialogFont : public QObject {
    Q_OBJECT
private slots:
    void firstInstalledFamily_data();
    void firstInstalledFamily();
};

void TestQueryDialogFont::firstInstalledFamily_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("asked");
    const QStringList wanted{QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"), QStringLiteral("Nimbus Sans")};
    // "Nimbus Sans Narrow" merely begins with a wanted name, which is not enough for a match.
    QTest::newRow("none installed: the whole list")
        << QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans Narrow")} << wanted;
    QTest::newRow("nothing at all installed") << QStringList{} << wanted;
    QTest::newRow("one in the middle") << QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Arial")}
                                       << QStringList{QStringLiteral("Arial")};
    QTest::newRow("the first") << QStringList{QStringLiteral("Nimbus Sans"), QStringLiteral("MS Sans Serif")}
                               << QStringList{QStringLiteral("MS Sans Serif")};
    QTest::newRow("the list's order, not the machine's")
        << QStringList{QStringLiteral("Nimbus Sans"), QStringLiteral("Arial")} << QStringList{QStringLiteral("Arial")};
    // The bracketed foundry is ignored when comparing, and the answer is the wanted spelling
    // without it.
    QTest::newRow("tagged with its foundry") << QStringList{QStringLiteral("Nimbus Sans [urw]")}
                                             << QStringList{QStringLiteral("Nimbus Sans")};
    QTest::newRow("in other capitals") << QStringList{QStringLiteral("ARIAL")} << QStringList{QStringLiteral("Arial")};
}

void TestQueryDialogFont::firstInstalledFamily()
{
    QFETCH(QStringList, installed);
    QFETCH(QStringList, asked);
    const QStringList wanted{QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"), QStringLiteral("Nimbus Sans")};
    // The test function has the same name and hides the one under test, so the namespace must be
    // written out.
    QCOMPARE(vantry::firstInstalledFamily(wanted, installed), asked);
}

// No GUI application is needed, because the installed families are passed in and not asked from
// the system.
QTEST_GUILESS_MAIN(TestQueryDialogFont)
#include "test_query_dialog_font.moc"
