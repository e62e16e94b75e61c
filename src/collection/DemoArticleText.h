#pragma once
#include <QStringList>

namespace vantry {

struct ArticleRow;

// The body of a demo article as printed in its PDF: several paragraphs of
// deterministic text (function names, products, places) that a reader can
// search for, the same on every machine.
QStringList demoArticleParagraphs(const ArticleRow& article);

} // namespace vantry
