#include "gui/login/login_screen.h"

#include <algorithm>

#include <QIcon>
#include <QPixmap>

#include "core/config/config_file.h"
#include "core/text/print_line.h"
#include "gui/widgets/text_convert.h"

namespace velmora::gui {
namespace {
constexpr int kFormWidth = 700;
constexpr int kFormHeight = 250;
constexpr int kMargin = 24;
constexpr int kSpacing = 12;
// Taller than the 30 px of a bare line, so the hint has room as a label in the frame.
constexpr int kFieldHeight = 44;
constexpr int kContentHeight = 200 + 2 * kFieldHeight + 40 + 40 + 4 * kSpacing;
constexpr int kContainerHeight = std::max(kFormHeight, kContentHeight + 2 * kMargin);
}  // namespace

LoginScreen::LoginScreen(bool remember_checked, QWidget* parent) : Screen(parent) {
    // The form is 700 x 250 and centred; its content is taller and stacked from its lower
    // edge upwards, so the logo reaches above it. A container tall enough for all of it keeps
    // the logo from being clipped.
    form_ = new QWidget(this);
    form_->setObjectName("login_form");

    logo_ = new QLabel(form_);
    logo_->setFixedSize(200, 200);
    logo_->setAlignment(Qt::AlignCenter);
    QPixmap logo("res/img/logo.png");
    if (!logo.isNull()) logo_->setPixmap(logo.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    username_entry_ = new OutlinedTextField("Benutzername eingeben", form_);
    username_entry_->setObjectName("username_entry");
    username_entry_->setFixedSize(300, kFieldHeight);

    password_entry_ = new OutlinedTextField("Passwort eingeben", form_);
    password_entry_->setObjectName("password_entry");
    password_entry_->setEchoMode(QLineEdit::Password);
    password_entry_->setFixedSize(300, kFieldHeight);

    remember_username_ = new QCheckBox(form_);
    remember_username_->setObjectName("remember_username");
    remember_username_->setFixedSize(100, 40);
    remember_username_->setChecked(remember_checked);
    // The box sits in the middle of its 100 px cell, the caption right of the cell.
    remember_username_->setStyleSheet("QCheckBox { padding-left: 39px; }");
    remember_label_ = new QLabel("Benutzername merken", form_);
    remember_label_->setFixedSize(200, 40);

    login_button_ = new QPushButton("Anmelden", form_);
    login_button_->setObjectName("login_button");
    login_button_->setAutoDefault(false);

    settings_button_ = new QToolButton(this);
    settings_button_->setObjectName("settings_button");
    settings_button_->setIcon(QIcon("res/icons/cog-box.svg"));
    settings_button_->setIconSize(QSize(44, 44));
    settings_button_->setAutoRaise(true);

    auto request_login = [this] { emit login_requested(username_entry_->text(), password_entry_->text()); };
    connect(password_entry_, &QLineEdit::returnPressed, this, request_login);
    connect(login_button_, &QPushButton::pressed, this, request_login);
    connect(settings_button_, &QToolButton::released, this, &LoginScreen::settings_requested);

    // The whole form and the cog button beside it.
    set_minimum_floor(QSize(kFormWidth + 2 * settings_button_->sizeHint().width(), kContainerHeight));

    setTabOrder(username_entry_, password_entry_);
    setTabOrder(password_entry_, remember_username_);
    setTabOrder(remember_username_, login_button_);
}

void LoginScreen::resizeEvent(QResizeEvent* event) {
    Screen::resizeEvent(event);
    place_children();
}

void LoginScreen::place_children() {
    const int button_height = login_button_->sizeHint().height();
    const int container_height = kContainerHeight;
    const int left = (width() - kFormWidth) / 2;
    // On a low window the form moves down rather than cut the logo off at the top.
    const int form_bottom = std::max((height() + kFormHeight) / 2, container_height);
    form_->setGeometry(left, form_bottom - container_height, kFormWidth, container_height);

    // Rows from the bottom up; each is 300 wide and centred, row widgets from its left end.
    const int row_left = (kFormWidth - 300) / 2;
    int y = container_height - kMargin - 40;
    login_button_->setGeometry(row_left, y + (40 - button_height) / 2, login_button_->sizeHint().width(),
                               button_height);
    y -= kSpacing + 40;
    remember_username_->move(row_left, y);
    remember_label_->move(row_left + 100, y);
    y -= kSpacing + kFieldHeight;
    password_entry_->move(row_left, y);
    y -= kSpacing + kFieldHeight;
    username_entry_->move(row_left, y);
    y -= kSpacing + 200;
    logo_->move((kFormWidth - 200) / 2, y);

    const QSize cog = settings_button_->sizeHint();
    settings_button_->setGeometry(width() - cog.width(), 0, cog.width(), cog.height());
    settings_button_->raise();
}

void LoginScreen::on_enter() {
    print_line("Entered LoginScreen");
    if (QWidget* win = window()) win->setWindowTitle("Dashboard Velmora - Anmeldung");
}

void LoginScreen::remember_username(const QCheckBox* checkbox, const QString& username) {
    const bool remember = checkbox->isChecked();
    update_config(kConfigFile, [&](IniFile& ini) {
        ini.set("USER", "remember", remember ? "True" : "False");
        ini.set("USER", "username", remember ? ss(username) : std::string());
    });
}

QString LoginScreen::load_username() const {
    const IniFile ini = IniFile::read(kConfigFile);
    ini.require_section("USER");
    if (!ini.find("USER", "remember") || !ini.get_bool("USER", "remember")) return {};
    return qs(ini.find("USER", "username").value_or(""));
}

}  // namespace velmora::gui
