#pragma once
#include <QAbstractSpinBox>

namespace vantry {

// A number box with arrows whose value is its text read as a whole number.
// Typing may leave the value outside the bounds until the box loses the focus;
// a value set from code or by the arrows is always kept inside them.
class NumberBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit NumberBox(QWidget* parent = nullptr);

    int value() const;
    void setValue(int value);
    void setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;

signals:
    // The text shown changed, by typing or from code.
    void changed();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool isAllowedCharacter(QChar c) const;
    void setShownText(const QString& text);

    int minimum_ = 0;
    int maximum_ = 100;
};

} // namespace vantry
