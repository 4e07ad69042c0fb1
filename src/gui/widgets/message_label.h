#pragma once
#include <QLabel>
#include <QStringList>

class QTextLayout;

namespace velmora::gui {

// The word-wrapped plain text of a message. A file path in it (a word holding a "/") stays on
// one line where it fits the label's width; a longer one breaks only after one of its "/".
// text() stays the message as given.
class MessageLabel : public QLabel {
    Q_OBJECT
public:
    MessageLabel(const QString& text, QWidget* parent);

    // The lines shown at `width` pixels of text width, without the break marks.
    QStringList lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out into `layout` at `width`; returns the height of its lines.
    qreal lay_out(QTextLayout& layout, int width) const;
    int horizontal_margins() const;
    int vertical_margins() const;
};

}  // namespace velmora::gui
