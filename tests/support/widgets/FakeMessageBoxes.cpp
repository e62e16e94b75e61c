/*
 * Stands between the program and its message boxes: expect() and queueAnswer() fill one list of
 * announcements, and show() logs the box, removes the announcement that fits and returns its
 * answer. Without one, the box passes only if its kind was allowed; otherwise the test fails, with
 * the open announcements in the message.
 */
#include "FakeMessageBoxes.h"

#include <QTest>

namespace vantry::testing {
namespace {

const char* kindName(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Warning: return "warning";
    case BoxKind::Error: return "error";
    case BoxKind::Information: return "information";
    case BoxKind::Confirmation: return "confirmation";
    case BoxKind::Plain: return "plain";
    case BoxKind::Stop: return "stop";
    }
    return "?";
}

} // namespace

FakeMessageBoxes::FakeMessageBoxes() { MessageBoxes::install(this); }
FakeMessageBoxes::~FakeMessageBoxes() { MessageBoxes::install(nullptr); }

void FakeMessageBoxes::expect(BoxKind kind, const QString& textStart)
{
    expected_.append({kind, textStart, kind == BoxKind::Confirmation ? BoxAnswer::No : BoxAnswer::Ok});
}

void FakeMessageBoxes::queueAnswer(BoxAnswer answer) { expected_.append({BoxKind::Confirmation, {}, answer}); }

BoxAnswer FakeMessageBoxes::show(const BoxRequest& request)
{
    shown_.append(request);
    // An empty textStart fits any text. With warnings announced as "" and then "Disk", a warning
    // "Disk full" uses up the first and leaves "Disk" pending, so announce the narrower one first.
    for (qsizetype i = 0; i < expected_.size(); ++i)
        if (expected_[i].kind == request.kind && request.text.startsWith(expected_[i].textStart))
            return expected_.takeAt(i).answer;
    const BoxAnswer answer = request.kind == BoxKind::Confirmation ? BoxAnswer::No : BoxAnswer::Ok;
    // Looked at after the announcements, so a box of an allowed kind still uses up one that fits.
    if (allowed_.contains(request.kind))
        return answer;
    QStringList announced;
    for (const Expected& e : expected_)
        announced << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(kindName(e.kind)), e.textStart);
    QTest::qFail(qPrintable(QStringLiteral("unexpected %1 box: %2%3")
                                .arg(QString::fromLatin1(kindName(request.kind)), request.text,
                                     announced.isEmpty() ? QString() : QStringLiteral(" (announced: ") + announced.join(QStringLiteral(", ")) + QLatin1Char(')'))),
                 __FILE__, __LINE__);
    return answer;
}

QString describe(const QList<BoxRequest>& boxes)
{
    QStringList lines;
    for (const BoxRequest& b : boxes)
        lines << QStringLiteral("[%1] %2").arg(b.caption, b.text.left(400));
    return lines.join(QLatin1Char('\n'));
}

} // namespace vantry::testing
