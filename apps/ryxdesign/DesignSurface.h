// The form surface of the designer program: paints the module being designed (a form through its
// own painting, a data module as an empty sheet) with the non-visual components as icons, grab
// handles around the selection and the rubber band, and turns mouse and key input into the
// designer's gestures. Mouse input over a control goes to that control as a window message, so
// it reaches the designer through the form's designer hook (csDesigning controls) or the control
// itself (controls the design tools put on the form without an owner).
#pragma once

#include "platform/designer/DesignSession.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Component.h"

#include <QWidget>

namespace ryxdesign {

class TDesignSurface : public QWidget {
public:
  // Space around the form and the height of its caption bar (pixels).
  static constexpr int Margin = 8;
  static constexpr int CaptionHeight = 22;

  TDesignSurface(platform::TFormDesigner* Designer, QWidget* Parent = nullptr);
  ~TDesignSurface() override;

  platform::TFormDesigner* Designer() const { return FDesigner; }
  // Where the root's client point (0, 0) is on the surface.
  QPoint RootOrigin() const { return QPoint(Margin, Margin + CaptionHeight); }
  // A point of the root's client area on the surface.
  QPoint SurfacePoint(platform::TPoint P) const;
  // Sizes the widget to the form.
  void UpdateSize();
  // The surface as a person sees it (for screenshots).
  QImage Picture();

protected:
  void paintEvent(QPaintEvent* Event) override;
  // Drags from other windows find the form only while this surface shows it (another form's
  // tab may show at the same place).
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void Paint(QPainter& Painter);
  platform::TPoint RootPoint(const QPoint& P) const;
  // Sends a mouse message to the control under the mouse (or the captured one); false when the
  // point is not over a control (icons, data modules), which the designer then gets directly.
  bool SendMouse(unsigned Msg, QMouseEvent* Event);
  void Guard(const std::function<void()>& Action);

  platform::TFormDesigner* FDesigner;
  // The form this surface shows, told where it is on the screen while the surface lives.
  // Tells the form where this surface paints it (Shown) or that it shows nowhere.
  void PlaceForm(bool Shown);
  platform::TComponentRef<platform::TCustomForm> FPlacedForm;
  platform::TComponentRef<platform::TControl> FCaptured;
};

} // namespace ryxdesign
