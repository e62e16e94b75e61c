#pragma once
#include <QComboBox>

namespace vantry {

// A choose-only list of AuthorEntry texts that shows only the name part, so
// the id that follows the padded name never shows, whatever the font's width.
// The items keep the full entry texts.
class AuthorNameBox : public QComboBox {
    Q_OBJECT
public:
    explicit AuthorNameBox(QWidget* parent = nullptr);

    // The name as shown for an entry text.
    static QString shownName(const QString& entryText);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vantry
