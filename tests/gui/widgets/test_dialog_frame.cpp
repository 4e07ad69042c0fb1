// The in-window dialog frame and the outlined text field, driven offscreen in a real window.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include "gui/widgets/message_dialog.h"
#include "gui/widgets/outlined_text_field.h"
#include "gui/support/offscreen_fixture.h"
#include "gui/widgets/theme.h"

using namespace velmora::gui;
using namespace velmora::gui_testing;

Q_DECLARE_METATYPE(Qt::Key)

namespace {

// A dialog with "Abbrechen" and "Weiter" that counts what ran.
struct Pressed {
    int cancel = 0;
    int next = 0;
};

MessageDialog* open_two_button_dialog(QWidget* opener, Pressed& pressed) {
    auto* dialog = new MessageDialog(opener, "Frage", "Weiter?");
    dialog->setObjectName("question_dialog");
    dialog->add_button("Abbrechen", [&pressed] { ++pressed.cancel; });
    dialog->add_button("Weiter", [&pressed] { ++pressed.next; });
    dialog->open();
    return dialog;
}

}  // namespace

class DialogFrameTest : public QObject {
    Q_OBJECT
    QMainWindow* window_ = nullptr;
    QPushButton* beneath_ = nullptr;  // a button of the window under the card
    QLineEdit* window_field_ = nullptr;
    int beneath_clicks_ = 0;
    bool window_closed_ = false;

private slots:
    void initTestCase() { apply_theme(*qApp); }

    void init() {
        window_ = new QMainWindow;
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        window_field_ = new QLineEdit(central);
        beneath_ = new QPushButton("Darunter", central);
        layout->addWidget(window_field_);
        layout->addWidget(beneath_);
        window_->setCentralWidget(central);
        beneath_clicks_ = 0;
        window_closed_ = false;
        connect(beneath_, &QPushButton::clicked, this, [this] { ++beneath_clicks_; });
        // As the application's window does: Escape would end it.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window_);
        connect(escape, &QShortcut::activated, this, [this] { window_closed_ = true; });
        window_->resize(1000, 700);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        window_field_->setFocus();
    }

    void cleanup() {
        close_all_windows();
        delete window_;
        window_ = nullptr;
    }

    // The width is a share of the main window whoever opens it: a screen's widget, another card.
    void width_is_share_of_main_window_data() {
        QTest::addColumn<int>("opener");
        QTest::addColumn<double>("share");
        QTest::newRow("opened_by_window") << 0 << 0.4;
        QTest::newRow("opened_by_widget_inside") << 1 << 0.4;
        QTest::newRow("opened_by_other_card") << 2 << 0.4;
        QTest::newRow("other_share") << 1 << 0.6;
    }

    void width_is_share_of_main_window() {
        QFETCH(int, opener);
        QFETCH(double, share);
        QWidget* parent = opener == 0 ? static_cast<QWidget*>(window_) : beneath_;
        if (opener == 2) {
            auto* form = new MessageDialog(beneath_, "Formular", QString());
            form->set_fixed_content_width(448);
            form->add_button("Abbrechen");
            form->open();
            parent = form;
        }
        auto* dialog = new MessageDialog(parent, "Fehlende Daten", "Bitte füllen Sie das Feld 'Anrede' aus.");
        dialog->set_width_share(share);
        dialog->add_button("OK");
        dialog->open();
        QVERIFY(!dialog->isWindow());
        QCOMPARE(dialog->window(), window_);
        QCOMPARE(dialog->width(), int(1000 * share));
        QCOMPARE(dialog->geometry().center().x(), window_->rect().center().x());

        window_->resize(800, 600);
        QTRY_COMPARE(dialog->width(), int(800 * share));
    }

    void backdrop_takes_clicks_and_card_closes_only_by_buttons() {
        Pressed pressed;
        auto* dialog = open_two_button_dialog(window_, pressed);
        auto* scrim = window_->findChild<QWidget*>("dialog_scrim");
        QVERIFY(scrim != nullptr);
        QVERIFY(scrim->isVisible());
        QCOMPARE(scrim->geometry(), window_->rect());

        const QPoint on_button = beneath_->mapTo(window_, beneath_->rect().center());
        QWidget* hit = window_->childAt(on_button);
        QVERIFY(hit == scrim || dialog->isAncestorOf(hit) || hit == dialog);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window_, on_button));
        QCOMPARE(beneath_clicks_, 0);
        QVERIFY(dialog->isVisible());

        QVERIFY(click_button(dialog, "Weiter"));
        QTRY_VERIFY(find_window("question_dialog") == nullptr);
        QCOMPARE(pressed.next, 1);
        QVERIFY(!scrim->isVisible());
        // The focus goes back to where it was.
        QTRY_COMPARE(QApplication::focusWidget(), window_field_);
    }

    // Content that takes the focus before the card is open; Escape closes it and the focus goes
    // back to the window's field.
    void focus_returns_when_content_took_it_early() {
        auto* dialog = new MessageDialog(window_, "Einstellungen", QString());
        dialog->setObjectName("early_focus_dialog");
        auto* field = new OutlinedTextField("API URL", dialog);
        dialog->content_layout()->addWidget(field);
        dialog->add_button("Abbrechen");
        field->setFocus();
        dialog->open();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(find_window("early_focus_dialog") == nullptr);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_field_));
    }

    void keys_press_the_dialog_buttons_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("focus_first_button");
        QTest::addColumn<int>("cancel");
        QTest::addColumn<int>("next");
        QTest::newRow("enter_presses_default") << Qt::Key_Return << false << 0 << 1;
        QTest::newRow("keypad_enter_presses_default") << Qt::Key_Enter << false << 0 << 1;
        QTest::newRow("escape_presses_cancel") << Qt::Key_Escape << false << 1 << 0;
        QTest::newRow("enter_on_focused_cancel") << Qt::Key_Return << true << 1 << 0;
    }

    void keys_press_the_dialog_buttons() {
        QFETCH(Qt::Key, key);
        QFETCH(bool, focus_first_button);
        QFETCH(int, cancel);
        QFETCH(int, next);
        Pressed pressed;
        auto* dialog = open_two_button_dialog(beneath_, pressed);
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        if (focus_first_button) find_button(dialog, "Abbrechen")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key);
        QTRY_VERIFY(find_window("question_dialog") == nullptr);
        QCOMPARE(pressed.cancel, cancel);
        QCOMPARE(pressed.next, next);
        QVERIFY(!window_closed_);  // the window's own Escape did not fire
    }

    // Escape presses the card's first closing button even where a close request would be
    // refused; a card without one stays open on Escape when that is turned off.
    void escape_presses_cancel_also_when_closing_is_turned_off() {
        int cancelled = 0;
        auto* dialog = new MessageDialog(window_, "PDF Optionen", QString());
        dialog->setObjectName("options_dialog");
        dialog->set_escape_closes(false);
        dialog->add_keep_open_button("Drucken", [] {});
        dialog->add_button("Abbrechen", [&cancelled] { ++cancelled; });
        dialog->open();
        QVERIFY(!dialog->close());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(find_window("options_dialog") == nullptr);
        QCOMPARE(cancelled, 1);
        QVERIFY(!window_closed_);

        int pressed = 0;
        auto* wait = new MessageDialog(window_, "Bitte warten", "Läuft noch.");
        wait->setObjectName("wait_dialog");
        wait->set_escape_closes(false);
        wait->add_keep_open_button("Weiter", [&pressed] { ++pressed; });
        wait->open();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(wait->isVisible());
        QCOMPARE(pressed, 0);
        QVERIFY(!window_closed_);
    }

    void tab_stays_inside_the_card() {
        Pressed pressed;
        auto* dialog = open_two_button_dialog(window_, pressed);
        auto* field = new OutlinedTextField("Name", dialog);
        dialog->content_layout()->addWidget(field);
        field->setFocus();
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Tab : Qt::Key_Backtab);
            QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        }
        // Focus set on a widget beneath comes back into the card.
        window_field_->setFocus();
        QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
    }

    void card_goes_with_its_opener() {
        auto* opener = new QWidget(window_->centralWidget());
        auto* dialog = new MessageDialog(opener, "Fehler", "Weg damit.");
        dialog->setObjectName("orphan_dialog");
        dialog->add_button("OK");
        dialog->open();
        QPointer<MessageDialog> alive(dialog);
        delete opener;
        QTRY_VERIFY(alive.isNull());
        for (auto* scrim : window_->findChildren<QWidget*>("dialog_scrim")) QVERIFY(!scrim->isVisible());
    }

    void outlined_field_label_floats_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("floats");
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("empty_focused") << "" << true << true;
        QTest::newRow("filled") << "12345" << false << true;
        QTest::newRow("filled_focused") << "12345" << true << true;
    }

    // A floating label is drawn in the top edge of the frame; the placeholder shows only while
    // it does not float. The frame is teal with the focus.
    void outlined_field_label_floats() {
        QFETCH(QString, text);
        QFETCH(bool, focused);
        QFETCH(bool, floats);
        auto* field = new OutlinedTextField("Geben Sie Postleitzahl ein", window_->centralWidget());
        field->setFixedSize(300, 40);
        window_->centralWidget()->layout()->addWidget(field);
        field->setText(text);
        if (focused) field->setFocus();
        else window_field_->setFocus();
        QTRY_COMPARE(field->hasFocus(), focused);
        QCOMPARE(field->label_floats(), floats);
        QCOMPARE(field->placeholderText(), QString("Geben Sie Postleitzahl ein"));
        QCOMPARE(field->palette().color(QPalette::PlaceholderText).alpha() == 0, floats);

        const QImage image = field->grab().toImage();
        // Dark pixels of label text in the band above the frame's top edge, left part.
        int label_pixels = 0;
        for (int y = 0; y < 7; ++y)
            for (int x = 12; x < 120; ++x)
                if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 200) ++label_pixels;
        QCOMPARE(label_pixels > 10, floats);
        const QColor left_edge = image.pixelColor(1, 24);
        QCOMPARE(left_edge.green() > left_edge.red() + 60, focused);  // teal, not grey
    }

    void outlined_field_takes_long_text() {
        OutlinedTextField field("Strasse");
        const QString long_text(40000, QChar('x'));
        field.setText(long_text);
        QCOMPARE(field.text().size(), long_text.size());
    }
};

QTEST_MAIN(DialogFrameTest)
#include "test_dialog_frame.moc"
