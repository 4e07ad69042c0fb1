#pragma once
#include <QLineEdit>
#include <QString>

namespace velmora::gui {

// The outlined text field of every form: the hint is the placeholder while the field is empty and
// stays as a small label in the frame once it holds text. Takes text of any length.
class OutlinedTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit OutlinedTextField(const QString& hint, QWidget* parent = nullptr);

    QString hint() const { return hint_; }

private:
    QString hint_;
};

}  // namespace velmora::gui
