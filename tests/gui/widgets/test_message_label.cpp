// Paths in the text of a message card: one line where the path fits the card's width, else
// broken only after one of its "/"; the text itself stays as given.
#include <QtTest>
#include <QtWidgets>

#include "gui/widgets/message_dialog.h"
#include "gui/widgets/message_label.h"
#include "gui/widgets/theme.h"

using namespace velmora::gui;

namespace {

const QString kShortPath = "/tmp/velmora-7f3a/bescheinigung.pdf";
const QString kLongPath = "/home/verwaltung/bescheinigungen/2026-12/velmora-7f3a/bescheinigung.pdf";

enum class Expect { whole_on_one_line, broken_after_slashes };

}  // namespace

Q_DECLARE_METATYPE(Expect)

class MessageLabelTest : public QObject {
    Q_OBJECT
    QMainWindow* window_ = nullptr;

    // The card's text label at a text width of `width` pixels.
    MessageLabel* open_card(const QString& text, int width) {
        auto* dialog = new MessageDialog(window_, "Fehler", text);
        dialog->set_fixed_content_width(width + 48);  // the card's side margins
        dialog->add_button("OK");
        dialog->open();
        return dialog->findChild<MessageLabel*>("dialog_text");
    }

private slots:
    void initTestCase() { apply_theme(*qApp); }

    void init() {
        window_ = new QMainWindow;
        window_->setCentralWidget(new QWidget);
        window_->resize(1200, 800);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }
    void cleanup() { delete window_; }

    void path_stays_one_unit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("width_of");  // the text width is the advance of this text
        QTest::addColumn<Expect>("expect");
        const QString lead = "Die Bescheinigung liegt unter ";
        QTest::newRow("path after text, room for its first part on the line")
            << lead + kShortPath + "." << kShortPath + "." << lead + "/tmp/velmora" << Expect::whole_on_one_line;
        QTest::newRow("hyphen inside the path")
            << "Gespeichert: " + kShortPath << kShortPath << kShortPath + "xx" << Expect::whole_on_one_line;
        QTest::newRow("after a line end")
            << "Die Datei fehlt.\nSie lag unter " + kShortPath << kShortPath << kShortPath + "xx"
            << Expect::whole_on_one_line;
        QTest::newRow("path wider than the card")
            << lead + kLongPath + "." << kLongPath + "." << "/home/verwaltung/bescheinigungen/"
            << Expect::broken_after_slashes;
    }
    void path_stays_one_unit() {
        QFETCH(QString, text);
        QFETCH(QString, path);
        QFETCH(QString, width_of);
        QFETCH(Expect, expect);
        MessageLabel probe("", nullptr);
        const int width = qCeil(QFontMetricsF(probe.font()).horizontalAdvance(width_of));
        MessageLabel* label = open_card(text, width);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->contentsRect().width(), width);
        const QStringList lines = label->lines(width);
        const QString report = lines.join(" | ");
        const QFontMetricsF metrics(label->font());
        for (const QString& line : lines) QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(report));
        QCOMPARE(label->height(), label->heightForWidth(label->width()));

        if (expect == Expect::whole_on_one_line) {
            QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(path); }),
                     qPrintable(report));
            return;
        }
        // Every line that the path runs on from ends with a "/", and nothing of it is lost.
        QString joined;
        bool in_path = false;
        for (const QString& line : lines) {
            const qsizetype start = in_path ? 0 : line.indexOf(path.left(1));
            if (!in_path && start < 0) continue;
            joined += line.mid(start);
            in_path = joined.size() < path.size();
            if (in_path) QVERIFY2(line.endsWith('/'), qPrintable(report));
        }
        QCOMPARE(joined, path);
        QVERIFY2(lines.size() >= 3, qPrintable(report));
    }

    // The card is as tall as the lines it shows.
    void card_takes_the_height_of_its_lines() {
        MessageLabel* label = open_card("Die Bescheinigung liegt unter " + kLongPath, 200);
        QVERIFY(label);
        const QStringList lines = label->lines(200);
        QVERIFY(lines.size() >= 4);
        QVERIFY(label->height() >= lines.size() * QFontMetrics(label->font()).height());
    }
};

QTEST_MAIN(MessageLabelTest)
#include "test_message_label.moc"
