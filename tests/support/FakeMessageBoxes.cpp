/*
 * Answers message boxes in the program's place, so a test never blocks waiting for a user.
 */
#include "FakeMessageBoxes.h"

#include <QTest>

namespace vantry::testing {

FakeMessageBoxes::FakeMessageBoxes() { MessageBoxes::install(this); }
FakeMessageBoxes::~FakeMessageBoxes() { MessageBoxes::install(nullptr); }

BoxAnswer FakeMessageBoxes::show(const BoxRequest& request)
{
    shown_.append(request);
    // qFail records the failure and returns, so the box still gets an answer below and the caller
    // carries on.
    if (!allowed_)
        QTest::qFail(qPrintable(QStringLiteral("unexpected message box: ") + request.text), __FILE__, __LINE__);
    if (request.kind != BoxKind::Confirmation)
        return BoxAnswer::Ok;
    if (answers_.isEmpty()) {
        if (strict_)
            QTest::qFail(qPrintable(QStringLiteral("unanswered confirmation: ") + request.text), __FILE__, __LINE__);
        return BoxAnswer::No;
    }
    return answers_.takeFirst();
}

} // namespace vantry::testing
