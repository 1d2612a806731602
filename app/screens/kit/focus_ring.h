#pragma once

class QPainter;
class QRectF;
class QWidget;

// The brand outline that marks the focus, shown only when the keyboard moved the focus there.
namespace FocusRing {

bool shows(const QWidget& widget);
// The ring just inside a capsule face, at full strength however faded the face is, when `widget`
// shows it.
void paintCapsule(QPainter& painter, const QWidget& widget, const QRectF& face);

}  // namespace FocusRing
