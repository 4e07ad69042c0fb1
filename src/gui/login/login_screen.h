#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "gui/widgets/outlined_text_field.h"
#include "gui/navigation/screen.h"

namespace velmora::gui {

// The sign-in screen: logo, user name, masked password, "Benutzername merken", "Anmelden", and
// the cog button at the top right. The handlers it calls belong to LoginApp.
class LoginScreen : public Screen {
    Q_OBJECT
public:
    explicit LoginScreen(bool remember_checked, QWidget* parent = nullptr);

    void on_enter() override;
    // Stores [USER] remember and username (the name only when the box is ticked).
    void remember_username(const QCheckBox* checkbox, const QString& username);
    // [USER] username when [USER] remember reads true, else the empty text.
    QString load_username() const;

    OutlinedTextField* username_entry() const { return username_entry_; }
    OutlinedTextField* password_entry() const { return password_entry_; }
    QCheckBox* remember_checkbox() const { return remember_username_; }
    QPushButton* login_button() const { return login_button_; }
    QToolButton* settings_button() const { return settings_button_; }

signals:
    void login_requested(const QString& username, const QString& password);
    void settings_requested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place_children();

    QWidget* form_ = nullptr;
    QLabel* logo_ = nullptr;
    OutlinedTextField* username_entry_ = nullptr;
    OutlinedTextField* password_entry_ = nullptr;
    QCheckBox* remember_username_ = nullptr;
    QLabel* remember_label_ = nullptr;
    QPushButton* login_button_ = nullptr;
    QToolButton* settings_button_ = nullptr;
};

}  // namespace velmora::gui
