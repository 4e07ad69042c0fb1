// The configured window size: applied on the first entry while the start-up copy says size_set
// is false, stored as True by a rewrite of the current file; nothing happens when keys are off.
#include <QtTest>

#include <memory>

#include "core/config/config_file.h"
#include "gui/navigation/resizable_screen.h"
#include "gui/navigation/startup_config.h"
#include "support/test_util.h"

using namespace velmora;
using namespace velmora::gui;
using velmora::testing::read_file;
using velmora::testing::write_file;

class ResizableScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<velmora::testing::TempDir> dir_;
    std::filesystem::path previous_;

private slots:
    void initTestCase() {
        dir_ = std::make_unique<velmora::testing::TempDir>();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_->path());
    }
    void cleanupTestCase() { std::filesystem::current_path(previous_); }

    void first_entry_data() {
        QTest::addColumn<QString>("window_section");
        QTest::addColumn<QSize>("expected");  // an invalid size: left alone
        QTest::addColumn<bool>("stored");
        QTest::newRow("false applies") << "size_set = False\nwidth = 640\nheight = 480\n" << QSize(640, 480) << true;
        QTest::newRow("no applies") << "size_set = no\nwidth = 600\nheight = 400\n" << QSize(600, 400) << true;
        QTest::newRow("0 applies") << "size_set = 0\nwidth = 500\nheight = 300\n" << QSize(500, 300) << true;
        QTest::newRow("true keeps") << "size_set = True\nwidth = 640\nheight = 480\n" << QSize() << false;
        QTest::newRow("yes keeps") << "size_set = yes\n" << QSize() << false;
        QTest::newRow("missing width") << "size_set = False\nheight = 480\n" << QSize() << false;
        QTest::newRow("height no number") << "size_set = False\nwidth = 640\nheight = hoch\n" << QSize() << false;
        QTest::newRow("width 0") << "size_set = False\nwidth = 0\nheight = 480\n" << QSize() << false;
        QTest::newRow("height negative") << "size_set = False\nwidth = 640\nheight = -480\n" << QSize() << false;
        QTest::newRow("width past int") << "size_set = False\nwidth = 4294967936\nheight = 480\n" << QSize() << false;
        QTest::newRow("height 100001") << "size_set = False\nwidth = 640\nheight = 100001\n" << QSize() << false;
        QTest::newRow("size_set no truth value") << "size_set = vielleicht\nwidth = 640\nheight = 480\n" << QSize()
                                                 << false;
    }

    void first_entry() {
        QFETCH(QString, window_section);
        QFETCH(QSize, expected);
        QFETCH(bool, stored);
        write_file("config.ini", "[WINDOW]\n" + window_section.toStdString() + "\n[USER]\nremember = False\n");
        load_startup_config();
        // Written after start-up by someone else: must survive the rewrite.
        write_file("config.ini", "[WINDOW]\n" + window_section.toStdString() +
                                     "\n[USER]\nremember = True\nusername = anna\n");
        const std::string before = read_file("config.ini");

        QWidget window;
        window.resize(700, 520);
        auto* screen = new ResizableScreen(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        screen->on_enter();
        QCOMPARE(window.size(), expected.isValid() ? expected : QSize(700, 520));
        if (stored) {
            const IniFile ini = IniFile::read("config.ini");
            QCOMPARE(ini.get("WINDOW", "size_set"), std::string("True"));
            QCOMPARE(ini.get("USER", "username"), std::string("anna"));
        } else {
            QCOMPARE(read_file("config.ini"), before);
        }

        // A second entry in the same run leaves the window alone and writes nothing.
        window.resize(710, 530);
        const std::string after_first = read_file("config.ini");
        screen->on_enter();
        QCOMPARE(window.size(), QSize(710, 530));
        QCOMPARE(read_file("config.ini"), after_first);
    }
};

QTEST_MAIN(ResizableScreenTest)
#include "test_resizable_screen.moc"
