#pragma once

#include "palette.h"
#include "type_scale.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QWidget>

#include <memory>
#include <vector>

// How a run of text is set: its font, its letter tracking and the extra space between its
// lines (both in points, either may be negative) and its colour.
struct Look {
    QFont font;
    qreal tracking = 0;
    qreal spacing = 0;
    QColor colour;
    // Digits all as wide as the widest one, so counts do not jump as they change.
    bool evenDigits = false;
};

// The text looks of the pages, kept here so that every page sets type the same way.
namespace Looks {
Look title();                        // a page heading's title
Look cardTitle();                    // the title inside a card
Look verdict(const QColor& colour);  // the large label of a single answer
Look headline();                     // what a content comparison found
Look rowName();                      // a file's name on a result row
Look rowLine();                      // the second line of a result row
Look factName();                     // the first column of a facts grid
Look label(const QColor& colour);    // the small status label of a row
Look tab(const QColor& colour);      // a tab's title
Look key();                          // a key people read out
}  // namespace Looks

// A run of text set in a Look. It wraps onto as many lines as the width allows (never cut), also
// with lines of about equal length so that no word is left alone on the last, or stays on one
// line, either at its natural width or shortened with an ellipsis in the middle or at the end.
// It can let people select and copy it.
class Text : public QWidget {
    Q_OBJECT

public:
    enum class Fit { wrap, balance, natural, elideMiddle, elideEnd };

    Text(const QString& text, const Look& look, QWidget* parent = nullptr);
    ~Text() override;

    QString text() const { return text_; }
    void setText(const QString& text);
    const Look& look() const { return look_; }
    void setLook(const Look& look);
    void setColour(const QColor& colour);
    void setFit(Fit fit);
    // What each of its lines shows now.
    QStringList shownLines() const;
    void setAlignment(Qt::Alignment alignment);  // Qt::AlignLeft or Qt::AlignHCenter, per line
    void setSelectable(bool selectable);
    bool selectable() const { return selectable_; }
    // The accessibility role the text announces (static text, or a heading).
    void setHeading(bool heading);
    bool heading() const { return heading_; }

    // The text as shown now, after any shortening.
    QString shown() const;
    QString selectedText() const;
    // The baseline of the first line, from the top of the widget.
    qreal firstBaseline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Laid;
    const Laid& laid(qreal width) const;
    void relayout();
    int cursorAt(const QPointF& point) const;
    void copy() const;

    QString text_;
    Look look_;
    Fit fit_ = Fit::wrap;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool selectable_ = false;
    bool heading_ = false;
    int anchor_ = 0;
    int cursor_ = 0;
    mutable std::unique_ptr<Laid> laid_;
};

// Running text: Inter at a step of the type scale with a little negative tracking and line
// spacing of a third of the size, wrapping, selectable.
class Words final : public Text {
    Q_OBJECT

public:
    explicit Words(const QString& text, TypeScale size = TypeScale::body, const QColor& colour = Palette::ink2(),
                   QFont::Weight weight = QFont::Normal, QWidget* parent = nullptr);
};
