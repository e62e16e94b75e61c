/*
 * Holds likeMatches to two standards: a table of hand-picked cases and a plain recursive matcher
 * written here. The table runs through both matchers, so the recursive one is itself checked
 * against known answers. The random test then has no expected values of its own and only asks
 * whether the two agree. Both sides compare folded code points, not UTF-16 units, which is why the
 * cases lean on letters whose case folding crosses the ASCII border.
 */
#include "data/SqlFunctions.h"

#include <QTest>

#include <random>

using namespace vantry;

namespace {

// A plain recursive LIKE over folded code points, to hold the matcher against.
bool referenceLike(const QList<uint>& p, qsizetype pi, const QList<uint>& t, qsizetype ti, uint escape)
{
    // An used-up pattern matches only if the text is used up too, so the match covers the whole
    // text and not just a prefix.
    if (pi == p.size())
        return ti == t.size();
    const uint c = p[pi];
    // An escape at the very end of the pattern has nothing to escape, so it falls through and is
    // compared as an ordinary character.
    if (escape && c == escape && pi + 1 < p.size())
        return ti < t.size() && t[ti] == p[pi + 1] && referenceLike(p, pi + 2, t, ti + 1, escape);
    if (c == '%') {
        // k runs up to and including t.size(), because a run may swallow the whole rest of the
        // text or nothing at all. That is how "%%" matches "".
        for (qsizetype k = ti; k <= t.size(); ++k)
            if (referenceLike(p, pi + 1, t, k, escape))
                return true;
        return false;
    }
    // This comes after the '%' branch, since a run can still match at the end of the text while
    // '_' and letters need a character.
    if (ti == t.size())
        return false;
    return (c == '_' || c == t[ti]) && referenceLike(p, pi + 1, t, ti + 1, escape);
}

bool referenceMatches(const QString& pattern, const QString& text, char32_t escape)
{
    // The escape is folded like the pattern, otherwise a letter used as escape would no longer
    // equal its folded form there.
    return referenceLike(pattern.toCaseFolded().toUcs4(), 0, text.toCaseFolded().toUcs4(), 0,
                         escape ? QString::fromUcs4(&escape, 1).toCaseFolded().toUcs4().value(0) : 0);
}

} // namespace

class TestLikeMatch : public QObject {
    Q_OBJECT
private slots:
    void matchesAsLikeDoes_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escape");
        QTest::addColumn<bool>("match");
        QTest::newRow("ASCII, other case") << "%GRID%" << "SmallGridWork" << "" << true;
        QTest::newRow("ASCII, absent") << "%GRID%" << "SmallGirdWork" << "" << false;
        // After the first "ab", "abc" is tried at offset 2 and fails on 'x' against 'c'. The run
        // has to grow until it reaches offset 5.
        QTest::newRow("needs a run back") << "%ab%abc" << "ababxabc" << "" << true;
        QTest::newRow("text shorter than the pattern") << "%abcd%" << "abc" << "" << false;
        QTest::newRow("one for one") << "a_c" << "AxC" << "" << true;
        QTest::newRow("one for one, too long") << "a_c" << "AxxC" << "" << false;
        QTest::newRow("one stands for a whole character") << "a_c" << QString::fromUtf8("a\u00e9c") << "" << true;
        // U+1F600 takes two UTF-16 units, so a matcher that counts QChars would need two
        // underscores here.
        QTest::newRow("one for a character beyond 16 bits") << "a_c" << QString::fromUtf8("a\U0001F600c") << "" << true;
        QTest::newRow("case outside ASCII") << QString::fromUtf8("%\u00c9DIT%") << QString::fromUtf8("r\u00e9dition") << ""
                                            << true;
        // The Kelvin sign folds to k: a pattern outside ASCII can match text in ASCII and the other way round.
        QTest::newRow("pattern folds into ASCII") << QString::fromUtf8("%\u212a%") << "work" << "" << true;
        QTest::newRow("text folds into ASCII") << "%K%" << QString::fromUtf8("wor\u212a") << "" << true;
        QTest::newRow("ASCII text, pattern outside") << QString::fromUtf8("%\u00e9%") << "edit" << "" << false;
        // The pattern is 50\%%: the first percent is literal, the second is a run that takes "
        // off".
        QTest::newRow("escaped percent") << "50\\%%" << "50% off" << "\\" << true;
        QTest::newRow("escaped percent is literal") << "50\\%%" << "500 off" << "\\" << false;
        QTest::newRow("empty pattern, empty text") << "" << "" << "" << true;
        QTest::newRow("empty pattern") << "" << "x" << "" << false;
        QTest::newRow("only runs") << "%%" << "" << "" << true;
    }

    void matchesAsLikeDoes()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QString, escape);
        QFETCH(bool, match);
        // Zero means that no character escapes.
        const char32_t esc = escape.isEmpty() ? 0 : escape.toUcs4().value(0);
        QCOMPARE(likeMatches(pattern, text, esc), match);
        QCOMPARE(referenceMatches(pattern, text, esc), match);
    }

    // Random patterns and texts over letters of both cases, inside and outside ASCII.
    void agreesWithAPlainMatcher()
    {
        const QList<char32_t> alphabet{U'a', U'A', U'b', U'B', U'k', U'\u212a', U'\u00e9', U'\u00c9', U'\U0001F600', U' '};
        // The fixed seed repeats the same rounds on the next run, so a failure can be reproduced.
        std::mt19937 rng(22);
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        for (int round = 0; round < 20000; ++round) {
            QString text, pattern;
            for (int i = pick(9); i > 0; --i)
                text += QString::fromUcs4(&alphabet[pick(int(alphabet.size()))], 1);
            for (int i = pick(6); i > 0; --i) {
                // Of ten rolls, 0 and 1 give a run, 2 gives an underscore, and 3 to 9 give a
                // letter from the alphabet.
                const int roll = pick(10);
                if (roll < 2)
                    pattern += QLatin1Char('%');
                else if (roll < 3)
                    pattern += QLatin1Char('_');
                else
                    pattern += QString::fromUcs4(&alphabet[pick(int(alphabet.size()))], 1);
            }
            if (likeMatches(pattern, text) != referenceMatches(pattern, text, 0))
                QFAIL(qPrintable(QStringLiteral("pattern \"%1\", text \"%2\"").arg(pattern, text)));
        }
    }
};

QTEST_GUILESS_MAIN(TestLikeMatch)
#include "test_like_match.moc"
