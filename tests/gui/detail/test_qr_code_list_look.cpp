// The QR code list as it is painted, at the window sizes people use: each label shows all of its
// text inside its own column of the row, broken only between words (a code only after a
// hyphen); each symbol decodes and uses the box with the largest whole module size that leaves
// two light modules inside it; the tick boxes are teal.
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <map>
#include <vector>

#include "gui/detail/datensatz_screen.h"
#include "gui/detail/qr_card.h"
#include "gui/detail/qr_card_labels.h"
#include "gui/detail/qr_code_list_model.h"
#include "gui/detail/qr_recycle_view.h"
#include "gui/login/login_screen.h"
#include "gui/overview/main_screen.h"
#include "gui/statistics/statistik_screen.h"
#include "gui/support/offscreen_fixture.h"
#include "gui/widgets/theme.h"
#include "support/pdf_tools.h"
#include "support/test_util.h"

using namespace velmora;
using namespace velmora::gui;
using namespace velmora::gui_testing;

namespace {

const std::string kOwner = "1c7f3d2b-9a72-4d9f-8b68-3eaf1f1d2b02";
// Comes to about 242 of 255, well above the ink threshold, so the bare row never counts as ink.
const QColor kRowGrey = QColor::fromRgbF(0.95f, 0.95f, 0.95f, 1.0f);

// Text is black at 87% opacity on a grey of about 242, so with plain blending a pixel passes 170
// once a stroke covers roughly a third of it; fainter edge pixels are ignored.
bool ink(QRgb pixel) { return qGray(pixel) < 170; }

// Columns [first, last] of x holding ink in the rows [top, bottom] of `image`.
struct Span {
    // Both ends are inclusive, so an extent is last - first + 1. check_label also uses spans of
    // pixel rows.
    int first;
    int last;
};

// Collects the marked indices into runs, joining two marks whose distance is at most `min_gap`.
// Marks at 3, 4 and 6 give {3,4} and {6,6} with a gap of 1, but {3,6} with a gap of 2. Nothing
// marked gives an empty result, which callers must check before using front() or back().
std::vector<Span> spans(const std::vector<bool>& marked, int min_gap) {
    std::vector<Span> found;
    for (int i = 0; i < static_cast<int>(marked.size()); ++i) {
        if (!marked[static_cast<std::size_t>(i)]) continue;
        if (!found.empty() && i - found.back().last <= min_gap) {
            found.back().last = i;
        } else {
            found.push_back({i, i});
        }
    }
    return found;
}

// The width of the ink of `text` as the list paints it.
int ink_width(const QString& text, const QFont& font) {
    // Kept across calls because check_label measures the same runs again for each row and window
    // size. The font is part of the key, since the same text has another width in another font.
    static std::map<QString, int> known;
    const QString key = font.toString() + QLatin1Char('|') + text;
    if (auto found = known.find(key); found != known.end()) return found->second;
    const QFontMetrics metrics(font);
    // The spare pixels leave 10 on either side and 5 above and below the text, so strokes that
    // reach beyond their advance width are not clipped and measured too narrow.
    QImage image(metrics.horizontalAdvance(text) + 20, metrics.height() + 10, QImage::Format_RGB32);
    image.fill(kRowGrey);
    {
        QPainter painter(&image);
        painter.setFont(font);
        // Pen, ground and ink threshold together decide which faint edge pixels count. A different
        // pen here could shift the width by a pixel or more against the painted row.
        painter.setPen(QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.87f));
        painter.drawText(QPoint(10, 5 + metrics.ascent()), text);
    }
    std::vector<bool> columns(static_cast<std::size_t>(image.width()), false);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (ink(image.pixel(x, y))) columns[static_cast<std::size_t>(x)] = true;
        }
    }
    // A gap as wide as the image joins everything, so blanks between words do not split the text
    // and the width runs from the first to the last inked column.
    const auto parts = spans(columns, image.width());
    const int width = parts.empty() ? 0 : parts.back().last - parts.front().first + 1;
    known[key] = width;
    return width;
}

// Where a line may end: after a code's hyphen or blank; elsewhere only at a blank.
QStringList words(const QString& text, bool code) {
    QStringList found;
    QString current;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ')) {
            if (!current.isEmpty()) found << current;
            current.clear();
            continue;
        }
        current += c;
        if (code && c == QLatin1Char('-')) {
            found << current;
            current.clear();
        }
    }
    if (!current.isEmpty()) found << current;
    return found;
}

// Puts words `from` to `to`, both included, back together as they stand on one line. Pieces of a
// code that end in a hyphen are joined without a blank: "2f5008fa-" and "164b-" become
// "2f5008fa-164b-".
QString run_of(const QStringList& list, int from, int to, bool code) {
    QString run;
    for (int i = from; i <= to; ++i) {
        // A blank stood between the two words in the text itself.
        if (i > from && !(code && list[i - 1].endsWith(QLatin1Char('-')))) run += QLatin1Char(' ');
        run += list[i];
    }
    return run;
}

// Problems with one label: its lines, top to bottom, must be runs of its words that together
// hold every word in order.
QStringList check_label(const QImage& row, Span column, const QString& text, bool code, const QFont& font,
                        const QString& name) {
    // The text is not read by character recognition: the ink is cut into lines by pixel rows, and
    // the width of each line is compared with the widths of possible word runs.
    std::vector<bool> lines_marked(static_cast<std::size_t>(row.height()), false);
    for (int y = 0; y < row.height(); ++y) {
        for (int x = column.first; x <= column.last; ++x) {
            if (ink(row.pixel(x, y))) lines_marked[static_cast<std::size_t>(y)] = true;
        }
    }
    // With a gap of 1 a single empty pixel row ends a line. The rows are pooled over the whole
    // column, so the space below the dots of an "ü" is filled by taller letters beside it.
    const std::vector<Span> lines = spans(lines_marked, 1);
    const QStringList list = words(text, code);
    QStringList problems;
    // Index of the first word that no line has shown yet; it moves forward only, which enforces
    // the order of the words.
    int next = 0;
    QStringList shown;
    for (const Span& line : lines) {
        std::vector<bool> columns(static_cast<std::size_t>(row.width()), false);
        for (int y = line.first; y <= line.last; ++y) {
            for (int x = column.first; x <= column.last; ++x) {
                if (ink(row.pixel(x, y))) columns[static_cast<std::size_t>(x)] = true;
            }
        }
        const auto parts = spans(columns, row.width());
        // `parts` cannot be empty here, because the line was built from pixel rows that hold ink
        // in these same columns.
        const int width = parts.back().last - parts.front().first + 1;
        int end = -1;
        // Tries the shortest run first and lets it grow word by word, accepting one pixel of
        // difference. If all words are already used up, the loop does not run, `end` stays -1 and
        // the surplus line is reported.
        for (int to = next; to < list.size(); ++to) {
            if (qAbs(ink_width(run_of(list, next, to, code), font) - width) <= 1) {
                end = to;
                break;
            }
        }
        if (end < 0) {
            problems << QString("%1: line %2 (%3 px) is no run of whole words of \"%4\"")
                            .arg(name).arg(shown.size() + 1).arg(width).arg(text);
            // Without a match there is no way to tell which word the next line starts with, so
            // going on would just add follow-up errors.
            return problems;
        }
        shown << run_of(list, next, end, code);
        next = end + 1;
    }
    // Each line matched, yet words are left over, so the label dropped its end. A column without
    // ink also lands here when the text has words.
    if (next != list.size()) {
        problems << QString("%1: shows \"%2\" of \"%3\"").arg(name, shown.join(" / "), text);
    }
    return problems;
}

struct Box {
    QRect white;  // the light square around the symbol
    QRect dark;   // the dark modules' bounds
    // Pixels per module; 0 means that no dark pixel was found.
    int module = 0;
};

// The symbol's box and module size, from the pixels alone.
Box measure_symbol(const QImage& area) {
    Box box;
    // The bounds start inside out so that the first dark pixel sets all four; `right` still at -1
    // afterwards means there was none.
    int left = area.width(), top = area.height(), right = -1, bottom = -1;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            if (qGray(area.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) return box;
    box.dark = QRect(QPoint(left, top), QPoint(right, bottom));
    // The finder pattern in the top left corner is seven modules wide.
    int run = 0;
    while (left + run <= right && qGray(area.pixel(left + run, top)) < 128) ++run;
    // A top edge run of 21 px gives 3 px per module. The division drops a remainder, so the caller
    // also checks that the dark width is a whole multiple of the module.
    box.module = run / 7;
    // Asks for pure white, which tells the box from the grey row around it. A point outside the
    // image counts as not white, so the walks below may look one pixel past the edge.
    auto white = [&](int x, int y) { return area.rect().contains(x, y) && qGray(area.pixel(x, y)) == 255; };
    int wl = left, wr = right, wt = top, wb = bottom;
    const int mid_y = (top + bottom) / 2, mid_x = (left + right) / 2;
    // Each walk starts at the edge of the dark area and moves outwards until it stands on white
    // with something else next to it, which is the box's last white pixel. The break ends a walk
    // that leaves the image without finding such a place.
    while (white(wl - 1, mid_y) || !white(wl, mid_y)) { if (--wl < 0) break; }
    while (white(wr + 1, mid_y) || !white(wr, mid_y)) { if (++wr >= area.width()) break; }
    while (white(mid_x, wt - 1) || !white(mid_x, wt)) { if (--wt < 0) break; }
    while (white(mid_x, wb + 1) || !white(mid_x, wb)) { if (++wb >= area.height()) break; }
    box.white = QRect(QPoint(wl, wt), QPoint(wr, wb));
    return box;
}

// The widest hex digit of `font`, so that no code is wider than the one built from it.
QChar widest_hex_digit(const QFont& font) {
    const QFontMetrics metrics(font);
    QChar widest = QLatin1Char('0');
    for (const QChar c : QStringLiteral("0123456789abcdef")) {
        // The strict comparison keeps the earlier digit on a tie, so a font whose hex digits are
        // all equally wide yields "0".
        if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest)) widest = c;
    }
    return widest;
}

}  // namespace

// The tests share one working directory but each builds its own screen in screen_. Those that
// paint write the code file first and then name the owner through update_details, and measure the
// grabbed viewport after that.
class QrCodeListLookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Comes before any screen is built, so the minimum sizes below are taken with the theme in
        // force.
        apply_theme(*qApp);
        dir_ = std::make_unique<WorkDir>(sample_persons());
        // The window's minimum: every screen fits into it.
        std::vector<std::unique_ptr<QWidget>> screens;
        screens.emplace_back(new LoginScreen(false));
        screens.emplace_back(new MainScreen([] {}));
        screens.emplace_back(new StatistikScreen);
        screens.emplace_back(new DatensatzScreen(kRefreshLoopIdle));
        for (const auto& screen : screens) {
            screen->show();
            QApplication::processEvents();
            // Width and height grow separately: minimums of 900x700 and 1000x600 would give
            // 1000x700. The size is read after the screen has been shown and its events handled.
            window_minimum_ = window_minimum_.expandedTo(screen->minimumSize());
        }
    }
    // cleanup() has already deleted the last screen, so none outlives the directory its data came
    // from.
    void cleanupTestCase() { dir_.reset(); }

    // Qt Test calls this after each test function and each data row, also when a check failed and
    // left the test early. The null pointer makes the next delete harmless for tests that create
    // no screen.
    void cleanup() {
        delete screen_;
        screen_ = nullptr;
    }

    void rows_keep_words_whole_and_symbols_large_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("maximised") << QSize(1600, 1000);
        QTest::newRow("1280x800") << QSize(1280, 800);
        // A default QSize is invalid, and the test replaces it with window_minimum_.
        QTest::newRow("minimum") << QSize();
    }

    void rows_keep_words_whole_and_symbols_large() {
        QFETCH(QSize, size);
        // Built before the code file is written, because the second row's code depends on the font
        // of the list.
        screen_ = new DatensatzScreen(kRefreshLoopIdle);
        const QChar wide = widest_hex_digit(screen_->qr_rv()->font());
        // Has the 8-4-4-4-12 shape of a UUID with each digit the widest one, so wrapping is tried
        // against the longest pieces a code of that shape can have.
        const std::string widest = QString("%1-%2-%3-%4-%5")
                                       .arg(QString(8, wide), QString(4, wide), QString(4, wide), QString(4, wide),
                                            QString(12, wide))
                                       .toStdString();
        const std::vector<csv::Row> rows = {
            {"2f5008fa-164b-4967-8219-1fbaa129db16", kOwner, "2024-12-31T23:59:59.999999Z",
             "kein Aktualisierungsdatum", "gültig"},
            {widest, kOwner, "2028-08-28T08:08:08.888888Z", "2028-08-28T18:28:38.888Z", "verwendet"},
            // Shown as stored: a single word as long as a time stamp.
            {"0b6e2c1a-8f61-4c8e-9a57-2d9e0f0c1a01", kOwner, "2024-03-03T11:00:00Z", "kein Aktualisierungsdatum",
             "gültig"},
        };
        std::vector<csv::Row> all{kQrCodesHeader};
        all.insert(all.end(), rows.begin(), rows.end());
        // Must be on disk before update_details names the owner; after that the model is expected
        // to hold these three rows in this order.
        testing::write_file(dir_->qrcodes_path(), csv::format(all));

        screen_->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen_));
        screen_->update_details({{"UUID", kOwner}, {"Vorname", "Anna"}, {"Nachname", "Schäfer-Grünwald"}});
        QApplication::processEvents();
        if (!size.isValid()) size = window_minimum_;
        screen_->resize(size);
        QApplication::processEvents();
        // A window can refuse a size, for instance below its minimum. Without this check the
        // results would be reported for a size that was never tested.
        QCOMPARE(screen_->size(), size);

        QRRecycleView* rv = screen_->qr_rv();
        QCOMPARE(rv->qr_model()->rowCount(), 3);
        // Ticks the second row alone, so both looks of the tick box are covered in one pass; the
        // loop tells them apart by r == 1.
        rv->qr_model()->set_ticked(1, true);
        const QFont font = rv->font();
        testing::TempDir tmp;
        QStringList problems;
        for (int r = 0; r < rv->qr_model()->rowCount(); ++r) {
            const QModelIndex index = rv->qr_model()->index(r);
            // A low window may not show all rows at once, and the grab below holds just what the
            // viewport shows.
            rv->scrollTo(index);
            QApplication::processEvents();
            const QRect rect = rv->visualRect(index);
            // A row partly outside the viewport would be filled up with zero pixels by copy(), and
            // those would read as ink.
            QVERIFY2(rv->viewport()->rect().contains(rect), qPrintable(QString("%1x%2: row %3,%4 %5x%6 in a list of %7x%8").arg(size.width()).arg(size.height()).arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).arg(rv->viewport()->width()).arg(rv->viewport()->height())));
            const QImage shot = rv->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage row = shot.copy(rect);
            const QString name = QString("row %1").arg(r + 1);

            // The symbol: it decodes, it fills the box as far as whole modules allow.
            const QRect symbol_area(QRCard::kPadding + QRCard::kTickSize + QRCard::kSpacing - 10, 0,
                                    QRCard::kSymbolSize + 20, row.height());
            // Takes in 10 px of the row on either side of the symbol, so that measure_symbol can
            // see where the white box ends.
            const QImage area = row.copy(symbol_area);
            const std::filesystem::path png = tmp / QString("row%1.png").arg(r).toStdString();
            area.save(QString::fromStdString(png.string()));
            const std::vector<std::string> decoded = testing::qr_codes_in_image(png);
            // Exactly one symbol must be found, and it must hold the code from the first column of
            // the matching row.
            QCOMPARE(decoded, std::vector<std::string>{rows[static_cast<std::size_t>(r)][0]});
            const Box box = measure_symbol(area);
            QCOMPARE(box.white.size(), QSize(QRCard::kSymbolSize, QRCard::kSymbolSize));
            // Has to come before the remainder and the division below, which would otherwise
            // divide by zero when no symbol was found.
            QVERIFY(box.module > 0);
            // Fails for a symbol scaled by a fraction, whose modules differ in width.
            QCOMPARE(box.dark.width() % box.module, 0);
            const int modules = box.dark.width() / box.module;
            // The 4 stands for two light modules on each side. With 29 modules that makes 33
            // across: at 3 px the dark part is 87 px wide and the least box 99 px.
            QCOMPARE(box.module, QRCard::kSymbolSize / (modules + 4));  // 29 modules: 3 px
            for (int margin : {box.dark.left() - box.white.left(), box.white.right() - box.dark.right(),
                               box.dark.top() - box.white.top(), box.white.bottom() - box.dark.bottom()}) {
                // The module size alone does not show where the symbol sits. At 3 px per module
                // each side needs 6 light pixels, so a symbol pushed towards one edge fails.
                QVERIFY2(margin >= 2 * box.module, qPrintable(QString("%1: margin %2").arg(name).arg(margin)));
            }

            // The labels: one column of ink each, right of the symbol, inside the row.
            const int text_left = symbol_area.right() + 1;
            std::vector<bool> columns(static_cast<std::size_t>(row.width()), false);
            for (int y = 0; y < row.height(); ++y) {
                for (int x = text_left; x < row.width(); ++x) {
                    if (ink(row.pixel(x, y))) columns[static_cast<std::size_t>(x)] = true;
                }
            }
            for (int x = 0; x < row.width(); ++x) {
                // Looks at the outermost and innermost pixel rows of the top and bottom padding; a
                // line of text that spills over has to cross one of them.
                for (int y : {0, QRCard::kPadding - 1, row.height() - QRCard::kPadding, row.height() - 1}) {
                    QVERIFY2(!ink(row.pixel(x, y)), qPrintable(QString("%1: ink on its edge at %2,%3").arg(name).arg(x).arg(y)));
                }
            }
            for (int x = row.width() - QRCard::kPadding; x < row.width(); ++x) {
                QVERIFY2(!columns[static_cast<std::size_t>(x)], qPrintable(name + ": text runs out of the row"));
            }
            // Gaps up to half the card's spacing, such as those between words, stay inside a
            // label; wider ones start the next column.
            const std::vector<Span> labels = spans(columns, QRCard::kSpacing / 2);
            const QStringList texts = QRCard::label_texts(index);
            // Labels and columns can no longer be paired by index, so the row is noted and the
            // rest of its checks are skipped.
            if (static_cast<int>(labels.size()) != texts.size()) {
                problems << QString("%1 at %2x%3: %4 columns of text for %5 labels")
                                .arg(name).arg(size.width()).arg(size.height()).arg(labels.size()).arg(texts.size());
                continue;
            }
            for (int i = 0; i < texts.size(); ++i) {
                // Just the first label is a code and may break after hyphens. An empty result
                // appends nothing to `problems`.
                problems << check_label(row, labels[static_cast<std::size_t>(i)], texts[i], i == 0, font,
                                        QString("%1 label %2 at %3x%4").arg(name).arg(i + 1).arg(size.width()).arg(size.height()));
            }

            // The tick box: teal, ticked with a white check, unticked a teal frame round white.
            const QRect tick = QRCard::layout(QRect(QPoint(0, 0), rect.size()), true).tick;
            // Blended edge pixels match neither colour exactly, so the checks below ask for shares
            // of the area instead of exact counts.
            int teal = 0, white = 0, other = 0;
            for (int y = tick.top(); y <= tick.bottom(); ++y) {
                for (int x = tick.left(); x <= tick.right(); ++x) {
                    const QColor c = row.pixelColor(x, y);
                    if (c == QColor(kPrimaryColour)) ++teal;
                    else if (c == Qt::white) ++white;
                    else ++other;
                }
            }
            const int area_px = tick.width() * tick.height();
            if (r == 1) {
                // For a box of 20 by 20 px, say, a ticked one needs more than 200 teal and 20
                // white pixels, an unticked one more than 200 white and 80 teal.
                QVERIFY2(teal > area_px / 2 && white > area_px / 20, qPrintable(QString("teal %1 white %2").arg(teal).arg(white)));
            } else {
                QVERIFY2(white > area_px / 2 && teal > area_px / 5, qPrintable(QString("teal %1 white %2").arg(teal).arg(white)));
            }
            // The white check must pass beside the centre pixel, which stays teal when ticked.
            QCOMPARE(row.pixelColor(tick.center()), r == 1 ? QColor(kPrimaryColour) : QColor(Qt::white));
        }
        problems.removeAll(QString());
        // Label problems from all rows are reported together, whereas the checks inside the loop
        // end the test at once.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    }

    void shares_yield_only_to_words_that_do_not_fit_data() {
        QTest::addColumn<int>("free");
        QTest::addColumn<QList<int>>("longest");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("everything_fits") << 400 << QList<int>{90, 80, 60, 40} << QList<int>{100, 100, 100, 100};
        // 403 over four labels is 100 each with 3 left over, and the later labels get one pixel
        // more.
        QTest::newRow("remainder_spread") << 403 << QList<int>{90, 80, 60, 40} << QList<int>{100, 101, 101, 101};
        // An even share of 100 is too small for 130, so that label takes 130 and the other three
        // split the remaining 270 into 90 each, which the longest of them just fills.
        QTest::newRow("one_word_too_wide") << 400 << QList<int>{90, 80, 130, 40} << QList<int>{90, 90, 130, 90};
        // Both 110 and 130 exceed 100. Taking them out leaves 160, so the other two get 80, which
        // still holds a word of 80.
        QTest::newRow("yielding_twice") << 400 << QList<int>{110, 80, 130, 40} << QList<int>{110, 80, 130, 80};
        // The longest words need 400 but 200 is free, so each label gets half of its need.
        QTest::newRow("nothing_fits") << 200 << QList<int>{100, 100, 200} << QList<int>{50, 50, 100};
        // A negative width gives zeros, never negative shares.
        QTest::newRow("no_room") << -20 << QList<int>{10, 10} << QList<int>{0, 0};
    }

    void shares_yield_only_to_words_that_do_not_fit() {
        QFETCH(int, free);
        QFETCH(QList<int>, longest);
        QFETCH(QList<int>, widths);
        QCOMPARE(qr_labels::shares(free, longest), widths);
    }

    // A hand-edited row whose code cannot fit its label: whole lines as far as they go, the
    // last one ending in "…", nothing cut at the row's edges.
    void overlong_label_ends_in_an_ellipsis() {
        // Full of hyphens, so it can wrap into many lines and runs out of height before it runs
        // out of places to break.
        const QString code = "nicht-eine-uuid-sondern-ein-recht-langer-von-hand-eingetragener-code-aus-einer-"
                             "anderen-quelle-0123456789";
        // The row has two fields more than those in the other tests, one of them with a comma that
        // csv::format has to keep inside its field.
        testing::write_file(dir_->qrcodes_path(),
                            csv::format({kQrCodesHeader, {code.toStdString(), kOwner, "2024-03-02T10:00:00.5Z",
                                                          "kein Aktualisierungsdatum", "gültig", "Notiz, mit Komma",
                                                          "noch ein Feld"}}));
        screen_ = new DatensatzScreen(kRefreshLoopIdle);
        screen_->resize(window_minimum_);
        screen_->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen_));
        screen_->update_details({{"UUID", kOwner}});
        QRRecycleView* rv = screen_->qr_rv();
        const QModelIndex index = rv->qr_model()->index(0);
        const QRect rect = rv->visualRect(index);
        const QImage row = rv->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(rect);
        // The rectangle is moved to the origin because `row` is cropped to it, so the label areas
        // match its pixel coordinates.
        const QRCard::Parts parts = QRCard::layout(QRect(QPoint(0, 0), rect.size()), index, rv->font());
        for (int x = parts.labels.front().left(); x < row.width(); ++x) {
            // These are the first and last pixel rows inside the padding; ink there would mean
            // that a line was cut off at the edge of the text area.
            for (int y : {QRCard::kPadding, row.height() - QRCard::kPadding - 1}) {
                QVERIFY2(!ink(row.pixel(x, y)), qPrintable(QString("a line cut at %1,%2").arg(x).arg(y)));
            }
        }
        const QFontMetrics metrics(rv->font());
        const int width = parts.labels.front().width();
        // The division drops a part line: 100 px of height at 15 px per line gives room for 6.
        const int fit = parts.labels.front().height() / metrics.lineSpacing();
        std::vector<bool> marked(static_cast<std::size_t>(row.height()), false);
        for (int y = 0; y < row.height(); ++y) {
            for (int x = parts.labels.front().left(); x <= parts.labels.front().right(); ++x) {
                if (ink(row.pixel(x, y))) marked[static_cast<std::size_t>(y)] = true;
            }
        }
        const std::vector<Span> bands = spans(marked, 1);
        // Lines whose ink touches merge into one band, so the painted count may be lower than the
        // room but not higher. The exact number is checked on wrap() below.
        QVERIFY2(static_cast<int>(bands.size()) <= fit, qPrintable(QString("%1 lines, room for %2").arg(bands.size()).arg(fit)));
        QVERIFY(bands.front().first > QRCard::kPadding && bands.back().last < row.height() - QRCard::kPadding - 1);
        // Repeats the wrapping with the font, width and line count of the painted label, since
        // pixels alone do not show that the last line ends in "…".
        const QStringList lines = qr_labels::wrap(code, qr_labels::Kind::Code, metrics, width, fit);
        QCOMPARE(lines.size(), fit);
        QVERIFY2(lines.back().endsWith(QString("…")), qPrintable(lines.back()));
        for (const QString& line : lines) QVERIFY(metrics.horizontalAdvance(line) <= width);
    }

    void current_rows_tick_box_shows_the_focus_ring() {
        testing::write_file(dir_->qrcodes_path(),
                            csv::format({kQrCodesHeader, {"2f5008fa-164b-4967-8219-1fbaa129db16", kOwner,
                                                          "2024-12-31T23:59:59.999999Z", "kein Aktualisierungsdatum",
                                                          "gültig"}}));
        screen_ = new DatensatzScreen(kRefreshLoopIdle);
        screen_->resize(1280, 800);
        screen_->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen_));
        screen_->update_details({{"UUID", kOwner}});
        QRRecycleView* rv = screen_->qr_rv();
        const QModelIndex index = rv->qr_model()->index(0);
        rv->setCurrentIndex(index);
        screen_->activateWindow();
        // A widget has keyboard focus only while its window is active, so without this wait the
        // hasFocus() check could fail.
        QVERIFY(QTest::qWaitForWindowActive(screen_));
        auto tick_area = [&] {
            QApplication::processEvents();
            const QRect tick = QRCard::layout(rv->visualRect(index), true).tick;
            // Keeps 4 px around the box, the strip in which the ring is looked for.
            return rv->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(tick.adjusted(-4, -4, 4, 4));
        };
        screen_->setFocus();
        // Taken with the row already current, so the two pictures differ in the focus alone.
        const QImage without = tick_area();
        rv->setFocus();
        QTRY_VERIFY(rv->hasFocus());
        const QImage with = tick_area();
        // The ring lies just outside the box; the box itself stays as it is.
        int ring = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                const bool outside = x < 4 || y < 4 || x >= with.width() - 4 || y >= with.height() - 4;
                if (!outside) {
                    QCOMPARE(with.pixel(x, y), without.pixel(x, y));
                } else if (with.pixel(x, y) != without.pixel(x, y)) {
                    ++ring;
                }
            }
        }
        // More than 120 pixels must change, an average of 30 on each side, so a few stray pixels
        // do not pass as a ring.
        QVERIFY2(ring > 4 * 30, qPrintable(QString::number(ring)));
    }

private:
    std::unique_ptr<WorkDir> dir_;
    // Owned here as a raw pointer and deleted in cleanup().
    DatensatzScreen* screen_ = nullptr;
    QSize window_minimum_{0, 0};
};

QTEST_MAIN(QrCodeListLookTest)
#include "test_qr_code_list_look.moc"
