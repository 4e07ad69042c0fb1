// Qt's own texts in German once start-up has installed its translations: the save dialog of
// "Speichern" and a text field's context menu, which our code never labels itself.
#include <QtTest>
#include <QtWidgets>

#include "gui/app/qt_translations.h"
#include "gui/detail/certificate_platform.h"

using namespace velmora::gui;

namespace {

QString without_mnemonic(QString text) { return text.remove('&'); }

QStringList context_menu_texts() {
    QLineEdit field;
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) texts << without_mnemonic(action->text().section('\t', 0, 0));
    }
    return texts;
}

// Opens the certificate's save dialog, reads what it shows and cancels it.
struct SaveDialogTexts {
    QString title;
    QString file_name_label;
    QString cancel_button;
};

SaveDialogTexts save_dialog_texts() {
    SaveDialogTexts seen;
    QWidget parent;
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        seen.title = dialog->windowTitle();
        if (auto* label = dialog->findChild<QLabel*>("fileNameLabel")) seen.file_name_label = label->text();
        if (auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox")) {
            if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) seen.cancel_button = cancel->text();
        }
        dialog->reject();
    });
    QtSaveFileDialog(&parent).ask_pdf_path();
    return seen;
}

}  // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(install_qt_translations(*qApp)); }

    void context_menu_is_german_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("undo") << "Rückgängig";
        QTest::newRow("cut") << "Ausschneiden";
        QTest::newRow("copy") << "Kopieren";
        QTest::newRow("paste") << "Einfügen";
        QTest::newRow("select all") << "Alles auswählen";
    }
    void context_menu_is_german() {
        QFETCH(QString, entry);
        const QStringList texts = context_menu_texts();
        QVERIFY2(texts.contains(entry), qPrintable(texts.join(" | ")));
    }

    void save_dialog_is_german() {
        const SaveDialogTexts seen = save_dialog_texts();
        QCOMPARE(seen.title, QString("Speichern unter"));
        QCOMPARE(without_mnemonic(seen.file_name_label), QString("Dateiname:"));
        QCOMPARE(without_mnemonic(seen.cancel_button), QString("Abbrechen"));
    }

    // Dates and sizes in the dialog's detail view follow the default locale.
    void default_locale_is_german() {
        QCOMPARE(QLocale().language(), QLocale::German);
        QCOMPARE(QLocale().monthName(12, QLocale::ShortFormat), QString("Dez."));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "test_qt_translations.moc"
