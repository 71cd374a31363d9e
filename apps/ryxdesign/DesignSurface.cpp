// The form surface.
#include "apps/ryxdesign/DesignSurface.h"

#include "platform/designer/DesignRegistry.h"
#include "platform/forms/Forms.h"
#include "platform/forms/FormsBridge.h"
#include "platform/forms/UiServices.h"
#include "platform/forms/WindowMessages.h"
#include "platform/gdi/PainterDC.h"
#include "platform/rtl/Exceptions.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ryxdesign {

using namespace platform;

namespace {

// A data module's sheet (pixels).
constexpr int ModuleWidth = 400;
// Used for the sheet whenever the root is not a TControl, such as a data module.
constexpr int ModuleHeight = 300;

// TRect holds edges and QRect holds a size, so the width and height are computed from the edges.
QRect ToQRect(const TRect& R) {
  return QRect(R.Left, R.Top, R.Width(), R.Height());
}

// Packs Qt's modifiers and held buttons into the key flags a window mouse message carries.
std::intptr_t MouseKeys(QMouseEvent* Event) {
  return ShiftToMouseKeys(QtModifiersToShift(Event->modifiers(), Event->buttons()));
}

} // namespace

TDesignSurface::TDesignSurface(TFormDesigner* Designer, QWidget* Parent)
    : QWidget(Parent), FDesigner(Designer) {
  // Strong focus lets the arrow, Delete and Escape keys reach keyPressEvent. Mouse tracking
  // delivers moves with no button held, though mouseMoveEvent ignores them unless something is
  // captured or dragging.
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  setPalette(pal);
  UpdateSize();
  // The form being designed is where this surface paints it: drags from other windows find its
  // controls there.
  FPlacedForm = dynamic_cast<TCustomForm*>(FDesigner->GetRoot());
  PlaceForm(true);
}

TDesignSurface::~TDesignSurface() {
  // The placement function captures this surface, so it is cleared before the widget goes away.
  PlaceForm(false);
}

void TDesignSurface::PlaceForm(bool Shown) {
  TCustomForm* form = FPlacedForm.Get();
  if (!form) return;
  if (!Shown) {
    form->SetScreenPlacement({});
    return;
  }
  // The origin is computed at each call, so it follows the surface wherever it has moved on the
  // screen.
  form->SetScreenPlacement([this] {
    const QPoint origin = mapToGlobal(RootOrigin());
    return TPoint{origin.x(), origin.y()};
  });
}

void TDesignSurface::showEvent(QShowEvent* Event) {
  PlaceForm(true);
  QWidget::showEvent(Event);
}

void TDesignSurface::hideEvent(QHideEvent* Event) {
  PlaceForm(false);
  QWidget::hideEvent(Event);
}

// With Margin 8 and CaptionHeight 22, the root point (10, 5) is the surface point (18, 35);
// RootPoint is its inverse.
QPoint TDesignSurface::SurfacePoint(TPoint P) const {
  return RootOrigin() + QPoint(P.X, P.Y);
}

TPoint TDesignSurface::RootPoint(const QPoint& P) const {
  const QPoint r = P - RootOrigin();
  return TPoint{r.x(), r.y()};
}

void TDesignSurface::UpdateSize() {
  QSize size(ModuleWidth, ModuleHeight);
  if (auto* form = dynamic_cast<TControl*>(FDesigner->GetRoot()))
    size = QSize(form->ClientWidth(), form->ClientHeight());
  // A 400 by 300 module needs 416 by 338 pixels: the margin on every side, plus the caption bar.
  setMinimumSize(size + QSize(2 * Margin, 2 * Margin + CaptionHeight));
  resize(minimumSize());
}

QImage TDesignSurface::Picture() {
  // The grey window colour is filled first, as the widget's background would be, then the surface
  // is painted on top.
  QImage image(size(), QImage::Format_ARGB32);
  image.fill(palette().color(QPalette::Window));
  QPainter painter(&image);
  Paint(painter);
  return image;
}

void TDesignSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Not through Guard: a failed paint must not ask for another one.
  GuardedEntry([&] { Paint(painter); });
}

void TDesignSurface::Paint(QPainter& Painter) {
  TComponent* root = FDesigner->GetRoot();
  const QPoint origin = RootOrigin();
  auto* form = dynamic_cast<TControl*>(root);
  const QSize client =
      form ? QSize(form->ClientWidth(), form->ClientHeight()) : QSize(ModuleWidth, ModuleHeight);
  // The caption bar with the module's caption (a form's) or name.
  const QRect caption(origin.x(), origin.y() - CaptionHeight, client.width(), CaptionHeight);
  Painter.fillRect(caption, QColor(0x00, 0x00, 0x80));
  Painter.setPen(Qt::white);
  Painter.drawText(caption.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   form ? form->Caption() : root->Name());
  // The client area: the form paints itself.
  if (form && client.width() > 0 && client.height() > 0) {
    // The form paints into an image at its own (0, 0), and the image is then drawn at the root
    // origin.
    QImage image(client, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
      // The device context is scoped, so it is released before the image is drawn.
      auto dc = TPainterDC::ForImage(&image);
      form->PaintTo(*dc, 0, 0);
    }
    Painter.drawImage(origin, image);
  } else {
    Painter.fillRect(QRect(origin, client), Qt::white);
  }
  // From here on, coordinates are the root's client points, the same as the designer's design
  // rectangles.
  Painter.translate(origin);
  // Non-visual components as icons with their names.
  QFont small = Painter.font();
  small.setPointSize(7);
  Painter.setFont(small);
  for (TComponent* c : FDesigner->NonVisualComponents()) {
    const QRect r = ToQRect(FDesigner->DesignRect(c));
    Painter.fillRect(r, QColor(0xC0, 0xC0, 0xC0));
    Painter.setPen(Qt::black);
    Painter.drawRect(r.adjusted(0, 0, -1, -1));
    Painter.drawImage(r.topLeft() + QPoint(2, 2),
                      DesignRegistry().PalettePicture(c->ClassType()).scaled(24, 24));
    Painter.drawText(QRect(r.left() - 20, r.bottom() + 1, r.width() + 40, 12), Qt::AlignHCenter,
                     c->Name());
  }
  // Grab handles: black for one selected control, grey for several.
  const std::vector<TComponent*> sel = FDesigner->Selection();
  const QColor handle = sel.size() == 1 ? Qt::black : Qt::gray;
  for (TComponent* c : sel) {
    // The root itself never gets grab handles.
    if (c == root) continue;
    // Only where the control can show: a band's handles stay on its report.
    const TRect area = FDesigner->VisibleArea(c);
    if (area.IsEmpty()) continue;
    Painter.save();
    Painter.setClipRect(ToQRect(area));
    for (const TRect& h : TFormDesigner::GrabHandles(FDesigner->DesignRect(c)))
      Painter.fillRect(ToQRect(h), handle);
    Painter.restore();
  }
  // While the selection moves, its outline shows where each control goes, also over another
  // container (a band it is dragged onto) that does not show it yet.
  if (FDesigner->MovingSelection()) {
    Painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    Painter.setBrush(Qt::NoBrush);
    for (TComponent* c : sel)
      if (c != root && dynamic_cast<TControl*>(c))
        Painter.drawRect(ToQRect(FDesigner->DesignRect(c)).adjusted(0, 0, -1, -1));
  }
  const TRect band = FDesigner->RubberBand();
  if (!band.IsEmpty()) {
    Painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(ToQRect(band).adjusted(0, 0, -1, -1));
  }
}

void TDesignSurface::Guard(const std::function<void()>& Action) {
  // When the action fails, the mouse capture is dropped so later moves and releases stop going to
  // that control; the surface repaints either way.
  if (!GuardedEntry(Action)) FCaptured = nullptr;
  update();
}

bool TDesignSurface::SendMouse(unsigned Msg, QMouseEvent* Event) {
  auto* form = dynamic_cast<TControl*>(FDesigner->GetRoot());
  if (!form) return false;
  const TPoint p = RootPoint(Event->position().toPoint());
  // A captured control gets every mouse message until the release, even when the pointer has left
  // it.
  TControl* target = FCaptured.Get();
  if (!target) {
    target = dynamic_cast<TControl*>(FDesigner->ComponentAt(p));
    if (!target) return false;
  }
  const TPoint origin = form->ClientOrigin();
  // p is a root client point; adding the form's client origin makes it a screen point, which the
  // target turns into its own client point.
  const TPoint local = target->ScreenToClient(TPoint{p.X + origin.X, p.Y + origin.Y});
  target->Perform(Msg, MouseKeys(Event), PointToLParam(local.X, local.Y));
  return true;
}

void TDesignSurface::mousePressEvent(QMouseEvent* Event) {
  // Taking focus on a press lets arrow keys move the selection right afterwards.
  setFocus();
  const TPoint p = RootPoint(Event->position().toPoint());
  const bool left = Event->button() == Qt::LeftButton;
  const bool right = Event->button() == Qt::RightButton;
  // Only the left and right buttons do anything here.
  if (!left && !right) return;
  Guard([&] {
    // A grab handle is drawn over whatever lies under it (a band's handles reach into the band
    // heads beside it): a press on one sizes the selection, whichever control is below.
    const bool shift = Event->modifiers() & Qt::ShiftModifier;
    if (left && !shift && !FDesigner->InsertClass() && FDesigner->GrabHandleAt(p) >= 0) {
      FCaptured = nullptr;
      FDesigner->MouseDown(FDesigner->Selection().front(), p,
                           QtModifiersToShift(Event->modifiers(), Event->buttons()));
      return;
    }
    TComponent* target = FDesigner->ComponentAt(p);
    const bool formRoot = dynamic_cast<TControl*>(FDesigner->GetRoot()) != nullptr;
    // Controls get window messages only when the root is a form; on a data module every press goes
    // to the designer.
    if (auto* control = formRoot ? dynamic_cast<TControl*>(target) : nullptr) {
      FCaptured = control;
      SendMouse(left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, Event);
      return;
    }
    // Icons, and everything on a data module, go to the designer directly.
    if (left) {
      FDesigner->MouseDown(target, p, QtModifiersToShift(Event->modifiers(), Event->buttons()));
    } else if (!FDesigner->IsSelected(target)) {
      FDesigner->SelectComponent(target);
    }
  });
}

void TDesignSurface::mouseMoveEvent(QMouseEvent* Event) {
  // Plain hovering, with nothing captured and no drag, is ignored.
  if (!FCaptured.Get() && !FDesigner->Dragging()) return;
  Guard([&] {
    if (FCaptured.Get()) {
      SendMouse(WM_MOUSEMOVE, Event);
    } else {
      FDesigner->MouseMove(RootPoint(Event->position().toPoint()));
    }
  });
}

void TDesignSurface::mouseReleaseEvent(QMouseEvent* Event) {
  const bool right = Event->button() == Qt::RightButton;
  Guard([&] {
    if (FCaptured.Get()) {
      SendMouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, Event);
      // The capture is released only after the control has had its button-up message.
      FCaptured = nullptr;
      return;
    }
    const TPoint p = RootPoint(Event->position().toPoint());
    if (right) {
      // A right release opens the context menu of the component under the pointer.
      FDesigner->ContextMenu(FDesigner->ComponentAt(p), p);
    } else if (FDesigner->Dragging()) {
      FDesigner->MouseUp(p);
    }
  });
}

void TDesignSurface::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return;
  Guard([&] {
    const TPoint p = RootPoint(Event->position().toPoint());
    TComponent* target = FDesigner->ComponentAt(p);
    if (dynamic_cast<TControl*>(target) && dynamic_cast<TControl*>(FDesigner->GetRoot())) {
      FCaptured = nullptr;
      SendMouse(WM_LBUTTONDBLCLK, Event);
    } else {
      FDesigner->DblClick(target);
    }
  });
}

void TDesignSurface::keyPressEvent(QKeyEvent* Event) {
  const bool shift = Event->modifiers() & Qt::ShiftModifier;
  // Ctrl+Left moves the selection by (-8, 0); Shift+Ctrl+Left sizes it by (-1, 0), since the step
  // does not apply to sizing.
  const int step = Event->modifiers() & Qt::ControlModifier ? 8 : 1;
  int dx = 0, dy = 0;
  switch (Event->key()) {
  case Qt::Key_Left:
    dx = -1;
    break;
  case Qt::Key_Right:
    dx = 1;
    break;
  case Qt::Key_Up:
    dy = -1;
    break;
  case Qt::Key_Down:
    dy = 1;
    break;
  case Qt::Key_Delete:
    Guard([&] { FDesigner->DeleteSelection(); });
    return;
  case Qt::Key_Escape:
    // Escape cancels the class waiting to be inserted and selects the root.
    Guard([&] {
      FDesigner->SetInsertClass(nullptr);
      FDesigner->SelectComponent(FDesigner->GetRoot());
    });
    return;
  default:
    // Keys other than these go to QWidget's default handling.
    QWidget::keyPressEvent(Event);
    return;
  }
  Guard([&] {
    if (shift) {
      FDesigner->SizeSelection(dx, dy);
    } else {
      FDesigner->MoveSelection(dx * step, dy * step);
    }
  });
}

} // namespace ryxdesign
