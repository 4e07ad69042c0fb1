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

// Opens the certificate's save dialog on `folder`, reads what it shows and cancels it.
struct SaveDialogTexts {
    QString title;
    QString file_name_label;
    QString cancel_button;
    QString file_size;  // of the one file in `folder`
    QString file_date;
};

SaveDialogTexts save_dialog_texts(const QString& folder) {
    SaveDialogTexts seen;
    QWidget parent;
    QTimer::singleShot(0, [&seen, folder] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        seen.title = dialog->windowTitle();
        dialog->setDirectory(folder);
        if (auto* view = dialog->findChild<QTreeView*>("treeView")) {
            // The file list fills in the background.
            auto row = [view] { return view->model()->rowCount(view->rootIndex()) == 1; };
            if (QTest::qWaitFor(row, 3000)) {
                const QModelIndex name = view->model()->index(0, 0, view->rootIndex());
                seen.file_size = name.siblingAtColumn(1).data().toString();
                seen.file_date = name.siblingAtColumn(3).data().toString();
            }
        }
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

    // Dates and sizes too, whatever the system's locale (the tests run in C.UTF-8).
    void save_dialog_is_german() {
        QTemporaryDir folder;
        QFile file(folder.filePath("frueher.pdf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30)), QFileDevice::FileModificationTime));
        file.close();

        const SaveDialogTexts seen = save_dialog_texts(folder.path());
        QCOMPARE(seen.title, QString("Speichern unter"));
        QCOMPARE(without_mnemonic(seen.file_name_label), QString("Dateiname:"));
        QCOMPARE(without_mnemonic(seen.cancel_button), QString("Abbrechen"));
        QCOMPARE(seen.file_date, QString("05.03.24 14:30"));
        QCOMPARE(seen.file_size, QString("2,0 kB"));
    }

    // Dates and sizes in the dialog's detail view follow the default locale.
    void default_locale_is_german() {
        QCOMPARE(QLocale().language(), QLocale::German);
        QCOMPARE(QLocale().monthName(12, QLocale::ShortFormat), QString("Dez."));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "test_qt_translations.moc"
