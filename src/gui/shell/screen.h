#pragma once
#include <QString>
#include <QWidget>

namespace velmora::gui {

// One screen of the shared screen manager: a named page with an entry handler that the manager
// calls each time the screen has become current (after the slide has finished).
class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(QWidget* parent = nullptr);

    QString name() const { return name_; }
    void set_name(const QString& name) { name_ = name; }

    virtual void on_enter() {}

private:
    QString name_;
};

}  // namespace velmora::gui
