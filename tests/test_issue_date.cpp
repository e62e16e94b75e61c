// The month and year of an issue.
#include "core/IssueDate.h"

#include <QTest>

// Issues 1 to 4 have irregular months; the rows from issue 5 on fit one issue a month, counted
// from January 1996.
class IssueDateTest : public QObject {
    Q_OBJECT
private slots:
    void monthAndYear_data()
    {
        QTest::addColumn<qlonglong>("issue");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1") << 1LL << "April 1995";
        QTest::newRow("2") << 2LL << "July 1995";
        QTest::newRow("3") << 3LL << "September 1995";
        QTest::newRow("4") << 4LL << "November 1995";
        QTest::newRow("5, no December 1995") << 5LL << "January 1996";
        // Issue 16 is 11 months after issue 5, the last month of 1996; 17 starts the next year.
        QTest::newRow("16") << 16LL << "December 1996";
        QTest::newRow("17") << 17LL << "January 1997";
        QTest::newRow("30") << 30LL << "February 1998";
        QTest::newRow("0") << 0LL << "unknown";
        QTest::newRow("-3") << -3LL << "unknown";
        // 2147483642 months after January 1996 are 178956970 years and 2 months.
        QTest::newRow("huge") << 2147483647LL << "March 178958966";
    }

    void monthAndYear()
    {
        QFETCH(qlonglong, issue);
        QFETCH(QString, expected);
        QCOMPARE(vantry::issueMonthYear(issue), expected);
    }
};

QTEST_APPLESS_MAIN(IssueDateTest)
#include "test_issue_date.moc"
