#pragma once
#include <QLineEdit>
#include <QString>

namespace velmora::gui {

// The outlined text field of every form: the hint is the placeholder while the field is empty
// and without focus; once it holds text or has the focus, the hint is a small label set into
// the top edge of the frame. The frame turns teal while the field has the focus. Takes text of
// any length. Layouts give it at least 40 px of height: the label sits in the top 7 px.
class OutlinedTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit OutlinedTextField(const QString& hint, QWidget* parent = nullptr);

    QString hint() const { return hint_; }
    // True while the hint is shown as the small label in the frame.
    bool label_floats() const;

    // Never lower than the frame with its label and a line of text need.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    static constexpr int kHeight = 40;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void update_placeholder();

    QString hint_;
};

}  // namespace velmora::gui
