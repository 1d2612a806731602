#pragma once

class QPainter;
class QRectF;
class QWidget;

// The brand outline that marks the focus, shown only when the keyboard moved the focus there.
namespace FocusRing {

bool shows(const QWidget& widget);
enum class Fill { light, dark };

// The ring just inside a capsule face, at full strength however faded the face is, when `widget`
// shows it. It stands out at least 3:1 from the page and from the face: on a dark face a light
// ring lies inside the brand one.
void paintCapsule(QPainter& painter, const QWidget& widget, const QRectF& face, Fill fill = Fill::light);
// A bar under a title, for a control whose selection is itself a capsule (a tab): a ring
// there would read as a second selection.
void paintUnderline(QPainter& painter, const QWidget& widget, const QRectF& title);

}  // namespace FocusRing
