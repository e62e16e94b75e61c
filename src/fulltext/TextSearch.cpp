/*
 * Turns typed text into a Xapian query and answers it with a count, a ranked list of ids or
 * filled-in matches. The constructor opens the index and sets up the parser; setText then leaves a
 * query in the shared state, and the other searches read it, giving empty results while none is
 * set. Snippets need a result set that knows what to mark, so firstMatches keeps one, snippetOf
 * makes one when it is absent, and setText drops it. Accents are folded before parsing and
 * marking, then restored from the article's own text.
 */
#include "fulltext/XapianIndex.h"
#include "fulltext/TextSearch.h"
#include "fulltext/XapianPages.h"
#include "fulltext/XapianSimilar.h"
#include "fulltext/SimilarArticles.h"
#include "platform/Error.h"

#include <QDir>

#include <algorithm>
#include <chrono>
#include <optional>

namespace vantry {
namespace {

// A private-use character, so that an ellipsis standing in the article itself stays text and is
// not taken for an omission.
constexpr QChar Omitted = QChar(0xE002); // where a snippet leaves text out; shown as "…"
constexpr size_t SnippetBytes = 110; // two lines of the Find list

constexpr unsigned ParserFlags = Xapian::QueryParser::FLAG_PHRASE | Xapian::QueryParser::FLAG_BOOLEAN
                                 | Xapian::QueryParser::FLAG_LOVEHATE | Xapian::QueryParser::FLAG_WILDCARD
                                 | Xapian::QueryParser::FLAG_PARTIAL;

Error damaged()
{
    return Error(kind::Database, QStringLiteral("The text index is damaged: %1").arg(kRebuildTextIndex));
}

// Counts each step from blank to non-blank, so repeated or outer blanks add nothing: "  ab  c "
// gives 2.
int wordCount(const QString& text)
{
    int words = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool space = c.isSpace();
        words += (!space && !inWord) ? 1 : 0;
        inWord = !space;
    }
    return words;
}

QString htmlUnescaped(QStringView entity)
{
    if (entity == u"&amp;")
        return QStringLiteral("&");
    if (entity == u"&lt;")
        return QStringLiteral("<");
    if (entity == u"&gt;")
        return QStringLiteral(">");
    if (entity == u"&quot;")
        return QStringLiteral("\"");
    if (entity == u"&apos;" || entity == u"&#39;")
        return QStringLiteral("'");
    return entity.toString();
}

// A snippet as pieces: text, or the start or end of a mark.
struct Piece {
    enum Kind { Text, Start, End, Omit } kind;
    QString text;
};

// Expects escaped HTML, since a bare <b> is read as a mark. Neighbouring characters and entities
// join into one Text piece: "a&amp;<b>c</b>" gives Text "a&", Start, Text "c", End.
QList<Piece> piecesOf(const QString& html)
{
    QList<Piece> pieces;
    auto addText = [&](const QString& text) {
        if (pieces.isEmpty() || pieces.last().kind != Piece::Text)
            pieces.append(Piece{Piece::Text, {}});
        pieces.last().text += text;
    };
    for (qsizetype i = 0; i < html.size();) {
        const QStringView rest = QStringView(html).mid(i);
        if (rest.startsWith(u"<b>")) {
            pieces.append(Piece{Piece::Start, {}});
            i += 3;
        } else if (rest.startsWith(u"</b>")) {
            pieces.append(Piece{Piece::End, {}});
            i += 4;
        } else if (html[i] == Omitted) {
            pieces.append(Piece{Piece::Omit, {}});
            ++i;
        } else if (html[i] == QLatin1Char('&') && rest.indexOf(QLatin1Char(';')) > 0) {
            // Counted from the ampersand: "&lt;" has its semicolon at 3, so i moves on by 4. An
            // ampersand with no semicolon after it is kept as plain text.
            const qsizetype end = rest.indexOf(QLatin1Char(';'));
            addText(htmlUnescaped(rest.left(end + 1)));
            i += end + 1;
        } else {
            addText(QString(html[i]));
            ++i;
        }
    }
    return pieces;
}

// The stop condition and the time bound, asked for every candidate article.
struct Bounds : Xapian::MatchDecider {
    std::function<bool()> stop;
    std::chrono::steady_clock::time_point deadline;
    mutable unsigned calls = 0;
    // 0 excludes nothing, because Xapian's document ids start at 1.
    Xapian::docid excluded = 0; // the article whose like a search looks for

    // Each stage of a search gets the whole bound.
    void start() { deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TextSearch::MaxSeconds); }
    // Throws because a decider can only accept or refuse a document; the exception is what ends
    // get_mset early. A search both stopped and late ends as SearchStopped.
    void check() const
    {
        if (stop && stop())
            throw SearchStopped();
        if (std::chrono::steady_clock::now() > deadline)
            throw Error(kSearchError, QStringLiteral("This search took longer than %1 seconds and was stopped: "
                                                   "try fewer words, or words that fewer articles hold")
                                        .arg(TextSearch::MaxSeconds));
    }
    bool operator()(const Xapian::Document& document) const override
    {
        // Only every 256th candidate pays for the clock and the stop callback. The counter runs on
        // from one search to the next.
        if ((++calls & 255) == 0)
            check();
        return document.get_docid() != excluded;
    }
};

} // namespace

struct TextSearch::State {
    Xapian::Database db;
    Xapian::Stem stemmer{textindex::Stemmer};
    Xapian::QueryParser parser;
    // Optional because an Enquire is built from an open database, which the constructor has to
    // assign first.
    std::optional<Xapian::Enquire> enquire;
    std::optional<Xapian::MSet> marking; // a result of the search: what snippets mark
    bool hasQuery = false;
    Bounds bounds;

    Xapian::MSet run(Xapian::doccount limit, Xapian::doccount checkAtLeast)
    {
        bounds.start();
        // A search with few candidates may never reach the decider's 256th call, so the stop
        // condition is asked once up front.
        bounds.check();
        try {
            return enquire->get_mset(0, limit, checkAtLeast, nullptr, &bounds);
        } catch (const Xapian::Error&) {
            // Only Xapian's own errors become a damaged index; what Bounds throws passes through
            // unchanged.
            throw damaged();
        }
    }

    QString snippetOf(const Xapian::Document& document)
    {
        if (!marking)
            marking = run(0, 0); // any result of the search knows its terms
        const std::string data = document.get_data();
        const std::string omitted = utf8(QString(Omitted));
        // Text of plain ASCII has no accents to fold: the snippet is made of it as it stands.
        if (std::all_of(data.begin(), data.end(), [](char c) { return (unsigned char)c < 0x80; })) {
            const std::string html = marking->snippet(data, SnippetBytes, stemmer, 0, "<b>", "</b>", omitted);
            return fromUtf8(html).replace(Omitted, QStringLiteral("…")).simplified();
        }
        const QString original = fromUtf8(data);
        // The query was folded too, so its terms are looked for in folded text; accented words
        // would not compare equal.
        const QString folded = foldedAccents(original);
        const std::string html = marking->snippet(utf8(folded), SnippetBytes, stemmer, 0, "<b>", "</b>", omitted);
        // Blanks are collapsed last: done sooner, the snippet would no longer be an exact stretch
        // of the folded text and could not be found there.
        return snippetWithAccents(fromUtf8(html), original, folded).simplified();
    }
};

TextSearch::TextSearch(const QString& dir) : d_(std::make_unique<State>())
{
    const QString file = textIndexFile(dir);
    if (file.isEmpty()) {
        if (!oldTextIndexFile(dir).isEmpty())
            throw Error(kind::Database, QStringLiteral("%1 in %2 is the text index of an older version: %3")
                                            .arg(kOldTextIndexFileName, QDir::toNativeSeparators(dir), kRebuildTextIndex));
        throw Error(kind::File, QStringLiteral("No %1 in %2 (vantry-collection text DIR makes it)")
                                    .arg(kTextIndexFileName, QDir::toNativeSeparators(dir)));
    }
    d_->db = openTextIndex(file);
    Xapian::QueryParser& parser = d_->parser;
    // Wildcards and a partial last word are expanded from the terms of this database.
    parser.set_database(d_->db);
    parser.set_stemmer(d_->stemmer);
    // STEM_SOME leaves words unstemmed when they start with a capital or stand in a phrase.
    parser.set_stemming_strategy(Xapian::QueryParser::STEM_SOME);
    parser.set_default_op(Xapian::Query::OP_AND);
    parser.add_prefix("title", textindex::TitlePrefix);
    parser.add_prefix("author", textindex::AuthorPrefix);
    parser.add_prefix("keyword", textindex::KeywordPrefix);
    // Beyond the limit the rarer words are dropped from the expansion, where Xapian could
    // otherwise raise an error.
    parser.set_max_expansion(MaxPrefixWords, Xapian::Query::WILDCARD_LIMIT_MOST_FREQUENT,
                             Xapian::QueryParser::FLAG_WILDCARD | Xapian::QueryParser::FLAG_PARTIAL);
    d_->enquire.emplace(d_->db);
    d_->enquire->set_docid_order(Xapian::Enquire::ASCENDING);
}

TextSearch::~TextSearch() = default;

void TextSearch::stopWhen(std::function<bool()> stop) { d_->bounds.stop = std::move(stop); }

bool TextSearch::setText(const QString& userText)
{
    // Cleared before anything can throw or return, so a refused text leaves no search behind
    // instead of the previous one.
    d_->hasQuery = false;
    d_->marking.reset();
    // Either limit refuses alone: 3001 one-letter words parted by single blanks are only 6001
    // characters, yet too many words.
    if (userText.size() > MaxCharacters || wordCount(userText) > MaxWords)
        throw Error(kSearchError, QStringLiteral("This search is too long: Find takes up to %1 words (%2 characters)")
                                    .arg(MaxWords)
                                    .arg(MaxCharacters));
    // NUL and other controls are no part of a word; accents are folded as the index folds them.
    QString text = foldedAccents(userText);
    // Tabs and line breaks are controls as well, so pasted lines become words parted by blanks.
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    if (text.trimmed().isEmpty())
        return false;
    Xapian::Query query;
    // Reset for every text, or an ordinary search would go on hiding the article of an earlier
    // similarity search.
    d_->bounds.excluded = 0;
    try {
        if (const std::optional<qint32> like = similarArticleId(text)) {
            query = similarQuery(d_->db, Xapian::docid(*like));
            d_->bounds.excluded = Xapian::docid(*like);
        } else {
            query = d_->parser.parse_query(utf8(text), ParserFlags);
        }
    } catch (const Xapian::QueryParserError&) {
        // This handler has to precede the general one: QueryParserError is a Xapian::Error too,
        // and a mistyped quote would be reported as a damaged index.
        throw Error(kSearchError, QStringLiteral("Find cannot read this search: check its quotes, brackets "
                                               "and the words around AND, OR and NOT"));
    } catch (const Xapian::Error&) {
        throw damaged();
    }
    // Reached when the parser finds no words in the text, or when the article to compare with
    // gives none.
    if (query.empty())
        return false;
    d_->enquire->set_query(query);
    d_->hasQuery = true;
    return true;
}

FirstMatches TextSearch::firstMatches(int limit, int withSnippets)
{
    FirstMatches result;
    if (!d_->hasQuery)
        return result;
    // The lower bound of 1 keeps a negative limit from turning into a huge unsigned count; the
    // loop below still takes no more than limit ids.
    const Xapian::MSet mset = d_->run(Xapian::doccount(std::max(limit, 1)), 0);
    d_->marking = mset;
    result.count = int(mset.get_matches_estimated());
    // The estimate lies between the two bounds, so where they meet it is the true count.
    result.exact = mset.get_matches_lower_bound() == mset.get_matches_upper_bound();
    QList<qint32> ids;
    for (auto it = mset.begin(); it != mset.end() && ids.size() < limit; ++it)
        ids.append(qint32(*it));
    // With 50 ids and withSnippets 20, the first 20 get snippets and the other 30 do not. Each
    // call has its own time bound.
    const QList<TextMatch> withText = matches(ids.mid(0, std::max(0, withSnippets)), true);
    const QList<TextMatch> without = matches(ids.mid(withText.size()), false);
    result.first = withText + without;
    return result;
}

std::vector<qint32> TextSearch::rankedIds()
{
    std::vector<qint32> ids;
    if (!d_->hasQuery)
        return ids;
    const Xapian::doccount all = d_->db.get_doccount();
    // Asking for as many results as the index has documents cuts no match off.
    const Xapian::MSet mset = d_->run(all, all);
    ids.reserve(mset.size());
    for (auto it = mset.begin(); it != mset.end(); ++it)
        ids.push_back(qint32(*it));
    d_->bounds.check();
    return ids;
}

// Does not test whether the ids match the search; it only looks them up and fills them in.
QList<TextMatch> TextSearch::matches(const QList<qint32>& ids, bool snippets)
{
    QList<TextMatch> found;
    if (!d_->hasQuery)
        return found;
    d_->bounds.start();
    for (qint32 id : ids) {
        d_->bounds.check();
        try {
            const Xapian::Document document = d_->db.get_document(Xapian::docid(id));
            TextMatch match;
            match.articleId = id;
            match.title = fromUtf8(document.get_value(textindex::Title));
            match.type = fromUtf8(document.get_value(textindex::Type));
            match.issue = qint32(Xapian::sortable_unserialise(document.get_value(textindex::Issue)));
            if (snippets) {
                // Has to come first: snippetOf fills marking when it is empty, and the next two
                // lines dereference it.
                match.snippet = d_->snippetOf(document);
                match.pages = pageHits(*d_->marking, d_->stemmer, document);
                match.markedTitle = markedTitle(*d_->marking, d_->stemmer, match.title);
                // A nonzero excluded id also tells that this is a similarity search.
                if (d_->bounds.excluded != 0)
                    for (auto term = d_->enquire->get_matching_terms_begin(Xapian::docid(id));
                         term != d_->enquire->get_matching_terms_end(Xapian::docid(id)); ++term)
                        match.shared.append(fromUtf8(*term));
            }
            found.append(match);
        } catch (const Xapian::DocNotFoundError&) {
            // An id without a document is skipped, so the result can be shorter than ids; pair
            // them by articleId, not by position.
            continue;
        } catch (const Xapian::Error&) {
            throw damaged();
        }
    }
    return found;
}

// For original "Café au lait", folded "Cafe au lait" and snippet "<b>Cafe</b> au", the plain text
// "Cafe au" is found at 0, and copying the same ranges from original gives "<b>Café</b> au".
QString snippetWithAccents(const QString& snippetHtml, const QString& original, const QString& folded)
{
    const QList<Piece> pieces = piecesOf(snippetHtml);
    QString plain;
    for (const Piece& p : pieces)
        plain += p.text;
    // The snippet is a stretch of the folded text; the same stretch of the original gives the accents.
    const qsizetype at = plain.isEmpty() ? 0 : folded.indexOf(plain);
    // Offsets carry over only if folding kept the length. Otherwise the folded snippet is shown,
    // without accents rather than with misplaced ones.
    if (at < 0 || original.size() != folded.size())
        return QString(snippetHtml).replace(Omitted, QStringLiteral("…"));
    QString html;
    qsizetype offset = at;
    for (const Piece& p : pieces) {
        switch (p.kind) {
        case Piece::Text:
            // Escaped here because original is raw text. Only Text pieces move the offset; marks
            // and omissions take no room in original.
            html += original.mid(offset, p.text.size()).toHtmlEscaped();
            offset += p.text.size();
            break;
        case Piece::Start: html += QStringLiteral("<b>"); break;
        case Piece::End: html += QStringLiteral("</b>"); break;
        case Piece::Omit: html += QStringLiteral("…"); break;
        }
    }
    return html;
}

// Drops the marks and undoes the escaping: "a <b>b</b> &amp; c" becomes "a b & c".
QString snippetPlain(const QString& snippetHtml)
{
    QString plain;
    for (const Piece& p : piecesOf(snippetHtml))
        plain += p.kind == Piece::Text ? p.text : p.kind == Piece::Omit ? QStringLiteral("…") : QString();
    return plain;
}

} // namespace vantry
