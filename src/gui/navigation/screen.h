#pragma once
#include <QSize>
#include <QString>
#include <QWidget>

#include "core/records/record_mapping.h"

namespace velmora::gui {

// One screen of the shared screen manager: a named page with an entry handler that the manager
// calls each time the screen has become current (after the slide has finished).
//
// A screen is as small as its content allows and no smaller: its minimum size follows its
// layout (plus what `set_minimum_floor` adds for content placed by hand or shown over it), so
// the window never gets so small that a screen's part is cut off. Beyond that the configured
// window size wins over what the content would like to be.
class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(QWidget* parent = nullptr);

    QString name() const { return name_; }
    void set_name(const QString& name) { name_ = name; }

    virtual void on_enter() {}
    // A record handed over by another screen before it switches to this one. False: this
    // screen shows no record.
    virtual bool take_record(const RecordMapping& /*record*/) { return false; }

protected:
    bool event(QEvent* event) override;
    // The screen is never smaller than this, whatever its layout says.
    void set_minimum_floor(QSize floor);

private:
    void update_minimum_size();

    QString name_;
    QSize minimum_floor_{0, 0};
};

}  // namespace velmora::gui
