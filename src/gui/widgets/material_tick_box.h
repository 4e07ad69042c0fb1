#pragma once
// A Material tick box painted into a list row: a white check on a teal square when ticked,
// a teal outline when not, the focus ring around it when the row has the focus.
class QPainter;
class QRect;

namespace velmora::gui {

void paint_material_tick_box(QPainter* painter, const QRect& box, bool ticked, bool focused);

}  // namespace velmora::gui
