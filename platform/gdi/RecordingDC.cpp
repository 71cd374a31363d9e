// TRecordingDC: records calls instead of painting. Colours in the text form are the COLORREF's
// six hex digits (BBGGRR), handles are left out (they differ between runs) in favour of the
// objects' values.
#include "platform/gdi/RecordingDC.h"

#include <QHash>

namespace platform {

namespace {

// Masks the COLORREF to its low 24 bits, then pads the result to six uppercase hex digits. For
// example, 0x01ABCDEF loses its top byte and prints as "ABCDEF", and 0xFF prints as "0000FF".
QString Hex6(COLORREF C) {
  return QStringLiteral("%1").arg(C & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// Each field is tested under its own mask. A horizontal value that is neither centre nor right
// prints as TA_LEFT, and a vertical value that is neither baseline nor bottom prints as TA_TOP.
// TA_UPDATECP is appended only when its bit is set, so TA_RIGHT with TA_BASELINE gives
// "TA_RIGHT|TA_BASELINE".
QString AlignText(std::uint32_t A) {
  QString h = (A & TA_HORZ_MASK) == TA_CENTER  ? QStringLiteral("TA_CENTER")
              : (A & TA_HORZ_MASK) == TA_RIGHT ? QStringLiteral("TA_RIGHT")
                                               : QStringLiteral("TA_LEFT");
  const QString v = (A & TA_VERT_MASK) == TA_BASELINE ? QStringLiteral("TA_BASELINE")
                    : (A & TA_VERT_MASK) == TA_BOTTOM ? QStringLiteral("TA_BOTTOM")
                                                      : QStringLiteral("TA_TOP");
  QString s = h + QLatin1Char('|') + v;
  if (A & TA_UPDATECP) s += QStringLiteral("|TA_UPDATECP");
  return s;
}

// Face, height and weight are always printed. Width, italic, underline and strikeout appear only
// when nonzero. Escapement always comes last, so the same font always yields the same text.
QString FontText(const LOGFONTW& F) {
  QString s =
      QStringLiteral("font=\"%1\" h=%2 w=%3").arg(F.FaceName()).arg(F.lfHeight).arg(F.lfWeight);
  if (F.lfWidth) s += QStringLiteral(" width=%1").arg(F.lfWidth);
  if (F.lfItalic) s += QStringLiteral(" italic");
  if (F.lfUnderline) s += QStringLiteral(" underline");
  if (F.lfStrikeOut) s += QStringLiteral(" strikeout");
  s += QStringLiteral(" esc=%1").arg(F.lfEscapement);
  return s;
}

// Indexed directly by the masked pen style, so the entries must stay in the order of the PS_
// constants' values.
constexpr const char* PenStyles[] = {"PS_SOLID",       "PS_DASH",       "PS_DOT",
                                     "PS_DASHDOT",     "PS_DASHDOTDOT", "PS_NULL",
                                     "PS_INSIDEFRAME", "PS_USERSTYLE",  "PS_ALTERNATE"};

// PS_STYLE_MASK keeps only the style bits. Any style above PS_ALTERNATE prints as "PS_?" instead
// of indexing past PenStyles. Only the X part of the width is shown.
QString PenText(const LOGPEN& P) {
  const std::uint32_t style = P.lopnStyle & PS_STYLE_MASK;
  return QStringLiteral("pen=%1/%2/%3")
      .arg(QLatin1String(style <= PS_ALTERNATE ? PenStyles[style] : "PS_?"))
      .arg(P.lopnWidth.X)
      .arg(Hex6(P.lopnColor));
}

// Solid and hatched brushes carry their colour, and hatched ones also carry the hatch index.
// Pattern brushes print no pattern data, and unknown styles print their numeric style.
QString BrushText(const LOGBRUSH& B) {
  switch (B.lbStyle) {
  case BS_SOLID:
    return QStringLiteral("brush=BS_SOLID/%1").arg(Hex6(B.lbColor));
  case BS_NULL:
    return QStringLiteral("brush=BS_NULL");
  case BS_HATCHED:
    return QStringLiteral("brush=BS_HATCHED/%1/%2").arg(B.lbHatch).arg(Hex6(B.lbColor));
  case BS_PATTERN:
    return QStringLiteral("brush=BS_PATTERN");
  default:
    return QStringLiteral("brush=%1").arg(B.lbStyle);
  }
}

// Entry 0 is empty because the ROP2 codes start at R2_BLACK = 1. ToString indexes this table
// directly with the recorded Rop2.
constexpr const char* Rop2Names[] = {"",
                                     "R2_BLACK",
                                     "R2_NOTMERGEPEN",
                                     "R2_MASKNOTPEN",
                                     "R2_NOTCOPYPEN",
                                     "R2_MASKPENNOT",
                                     "R2_NOT",
                                     "R2_XORPEN",
                                     "R2_NOTMASKPEN",
                                     "R2_MASKPEN",
                                     "R2_NOTXORPEN",
                                     "R2_NOP",
                                     "R2_MERGENOTPEN",
                                     "R2_COPYPEN",
                                     "R2_MERGEPENNOT",
                                     "R2_MERGEPEN",
                                     "R2_WHITE"};

// Entry 0 is empty because MM_TEXT is 1. MapText indexes this table directly with the recorded
// MapMode.
constexpr const char* MapModeNames[] = {
    "",         "MM_TEXT",      "MM_LOMETRIC",   "MM_HIMETRIC", "MM_LOENGLISH", "MM_HIENGLISH",
    "MM_TWIPS", "MM_ISOTROPIC", "MM_ANISOTROPIC"};

// Returns nothing for MM_TEXT with both origins at zero; the extents are not checked for that
// case. Any other state prints the mode, window origin/extent and viewport origin/extent, with a
// leading space.
QString MapText(const TDcState& S) {
  if (S.MapMode == MM_TEXT && S.WindowOrg == TPoint{} && S.ViewportOrg == TPoint{}) return {};
  return QStringLiteral(" map=%1 win=(%2,%3)/(%4,%5) vp=(%6,%7)/(%8,%9)")
      .arg(QLatin1String(MapModeNames[S.MapMode]))
      .arg(S.WindowOrg.X)
      .arg(S.WindowOrg.Y)
      .arg(S.WindowExt.cx)
      .arg(S.WindowExt.cy)
      .arg(S.ViewportOrg.X)
      .arg(S.ViewportOrg.Y)
      .arg(S.ViewportExt.cx)
      .arg(S.ViewportExt.cy);
}

// Prints the clip's bounding box with an exclusive right and bottom taken from left+width. A rect
// at (10,20) with width 30 and height 5 prints as clip=(10,20,40,25), whereas QRect::right() would
// give 39. A region made of several rects also gets its rect count.
QString ClipText(const TDcState& S) {
  if (!S.HasClip) return {};
  const QRect r = S.Clip.boundingRect();
  QString s = QStringLiteral(" clip=(%1,%2,%3,%4)")
                  .arg(r.left())
                  .arg(r.top())
                  .arg(r.left() + r.width())
                  .arg(r.top() + r.height());
  if (S.Clip.rectCount() > 1) s += QStringLiteral("[%1 rects]").arg(S.Clip.rectCount());
  return s;
}

// Selects which part of the recorded state ToString appends after a draw call's arguments.
enum class TUses { Text, Line, Shape, Fill, Blit, None };

// The table is built once on first use. Any name not in it maps to None, which appends no pen,
// brush or font details.
TUses UsesOf(const QString& Op) {
  static const QHash<QString, TUses> table = {
      {QStringLiteral("TextOutW"), TUses::Text},     {QStringLiteral("ExtTextOutW"), TUses::Text},
      {QStringLiteral("LineTo"), TUses::Line},       {QStringLiteral("Polyline"), TUses::Line},
      {QStringLiteral("Arc"), TUses::Line},          {QStringLiteral("Polygon"), TUses::Shape},
      {QStringLiteral("PolyPolygon"), TUses::Shape}, {QStringLiteral("Rectangle"), TUses::Shape},
      {QStringLiteral("RoundRect"), TUses::Shape},   {QStringLiteral("Ellipse"), TUses::Shape},
      {QStringLiteral("Chord"), TUses::Shape},       {QStringLiteral("Pie"), TUses::Shape},
      {QStringLiteral("FillRect"), TUses::Fill},     {QStringLiteral("FrameRect"), TUses::Fill},
      {QStringLiteral("PatBlt"), TUses::Blit},       {QStringLiteral("BitBlt"), TUses::Blit},
      {QStringLiteral("StretchBlt"), TUses::Blit},   {QStringLiteral("StretchDIBits"), TUses::Blit},
  };
  return table.value(Op, TUses::None);
}

} // namespace

// SelectObject, the two colour setters and SetTextAlign get special forms. Everything else prints
// as Op(args…), optionally followed by text, dx and image size, and draw records then get a state
// suffix.
QString TDcRecord::ToString() const {
  QStringList args;
  for (std::int64_t a : Args)
    args << QString::number(a);
  // Args[1] is taken as the object type. The selected object is printed from the state captured
  // with the record instead of its handle. Any type other than font, pen or brush prints as
  // bitmap.
  if (Op == QLatin1String("SelectObject") && Args.size() >= 2) {
    switch (int(Args[1])) {
    case OBJ_FONT:
      return QStringLiteral("SelectObject(") + FontText(State.LogFont) + QLatin1Char(')');
    case OBJ_PEN:
      return QStringLiteral("SelectObject(") + PenText(State.LogPen) + QLatin1Char(')');
    case OBJ_BRUSH:
      return QStringLiteral("SelectObject(") + BrushText(State.LogBrush) + QLatin1Char(')');
    default:
      return QStringLiteral("SelectObject(bitmap)");
    }
  }
  // Colour arguments print as six hex digits instead of the decimal argument.
  if (!IsDraw && (Op == QLatin1String("SetBkColor") || Op == QLatin1String("SetTextColor")) &&
      !Args.empty())
    return QStringLiteral("%1(%2)").arg(Op, Hex6(COLORREF(Args[0])));
  if (!IsDraw && Op == QLatin1String("SetTextAlign") && !Args.empty())
    return QStringLiteral("SetTextAlign(%1)").arg(AlignText(std::uint32_t(Args[0])));
  QString s = Op + QLatin1Char('(') + args.join(QStringLiteral(", "));
  // Double quotes in the text are escaped with a backslash, so He said "hi" prints as "He said
  // \"hi\"". The separating comma is left out when there are no numeric arguments.
  if (IsDraw && (Op == QLatin1String("TextOutW") || Op == QLatin1String("ExtTextOutW"))) {
    QString quoted = Text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    s += (args.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1Char('"') + quoted +
         QLatin1Char('"');
    if (!Dx.empty()) {
      QStringList dx;
      for (int d : Dx)
        dx << QString::number(d);
      s += QStringLiteral(", dx=[") + dx.join(QLatin1Char(',')) + QLatin1Char(']');
    }
  }
  // Only the image's size is printed, not its pixels.
  if (Image) s += QStringLiteral(", image=%1x%2").arg(Image->width()).arg(Image->height());
  s += QLatin1Char(')');
  // State calls end here, and only draw records get the state suffix.
  if (!IsDraw) return s;
  const TDcState& st = State;
  // Text draws show the font, alignment and text colour. The background colour appears only in
  // OPAQUE mode, and the current position only when TA_UPDATECP is set.
  switch (UsesOf(Op)) {
  case TUses::Text:
    s += QLatin1Char(' ') + FontText(st.LogFont) + QStringLiteral(" align=") +
         AlignText(st.TextAlign) + QStringLiteral(" color=") + Hex6(st.TextColor) +
         QStringLiteral(" bk=") +
         (st.BkMode == OPAQUE ? QStringLiteral("OPAQUE/") + Hex6(st.BkColor)
                              : QStringLiteral("TRANSPARENT"));
    if (st.TextAlign & TA_UPDATECP)
      s += QStringLiteral(" cp=(%1,%2)").arg(st.CurrentPosition.X).arg(st.CurrentPosition.Y);
    break;
  case TUses::Line:
    s += QLatin1Char(' ') + PenText(st.LogPen);
    // The current position is added for LineTo because Draw's arguments for it leave out the first
    // point.
    if (Op == QLatin1String("LineTo"))
      s += QStringLiteral(" cp=(%1,%2)").arg(st.CurrentPosition.X).arg(st.CurrentPosition.Y);
    // Shown only when it differs from R2_COPYPEN. The value indexes Rop2Names directly.
    if (st.Rop2 != R2_COPYPEN) s += QStringLiteral(" rop2=") + QLatin1String(Rop2Names[st.Rop2]);
    break;
  case TUses::Shape:
    s += QLatin1Char(' ') + PenText(st.LogPen) + QLatin1Char(' ') + BrushText(st.LogBrush);
    if (st.Rop2 != R2_COPYPEN) s += QStringLiteral(" rop2=") + QLatin1String(Rop2Names[st.Rop2]);
    break;
  case TUses::Fill:
  case TUses::Blit:
  case TUses::None:
    break;
  }
  // Map and clip are appended to every draw record and are both empty in the default state.
  return s + MapText(st) + ClipText(st);
}

TRecordingDC::TRecordingDC(const TDeviceCaps& Caps) : TDeviceContext(Caps) {
  FTraceState = true;
}

// Copies the draw records in call order and drops the state calls.
std::vector<TDcRecord> TRecordingDC::DrawRecords() const {
  std::vector<TDcRecord> out;
  for (const auto& r : FRecords)
    if (r.IsDraw) out.push_back(r);
  return out;
}

// Gives one line per record, with state calls and draw calls interleaved in call order.
QStringList TRecordingDC::Lines() const {
  QStringList lines;
  for (const auto& r : FRecords)
    lines << r.ToString();
  return lines;
}

// Each draw call becomes one record holding a snapshot of the current state. The argument layout
// depends on the op, and the call always reports success.
bool TRecordingDC::Draw(const TDrawCall& Call) {
  TDcRecord r;
  r.Op = QLatin1String(DrawOpName(Call.Op));
  r.IsDraw = true;
  r.State = State();
  // Flattens points from index From as X, Y pairs.
  auto addPoints = [&](std::size_t From) {
    for (std::size_t i = From; i < Call.Points.size(); ++i) {
      r.Args.push_back(Call.Points[i].X);
      r.Args.push_back(Call.Points[i].Y);
    }
  };
  // Appends Left, Top, Right, Bottom.
  auto addRect = [&](const TRect& R) {
    r.Args.insert(r.Args.end(), {R.Left, R.Top, R.Right, R.Bottom});
  };
  // PolyPolygon records the polygon count, each polygon's point count, then all the points. Two
  // triangles give 2,3,3 followed by 12 coordinates.
  switch (Call.Op) {
  case TDrawOp::LineTo:
    addPoints(1);
    break;
  case TDrawOp::Polyline:
  case TDrawOp::Polygon:
    r.Args.push_back(std::int64_t(Call.Points.size()));
    addPoints(0);
    break;
  case TDrawOp::PolyPolygon:
    r.Args.push_back(std::int64_t(Call.Counts.size()));
    for (int c : Call.Counts)
      r.Args.push_back(c);
    addPoints(0);
    break;
  case TDrawOp::Rectangle:
  case TDrawOp::RoundRect:
  case TDrawOp::Ellipse:
  case TDrawOp::Arc:
  case TDrawOp::Chord:
  case TDrawOp::Pie:
    addPoints(0);
    break;
  case TDrawOp::FillRect:
  case TDrawOp::FrameRect:
    addRect(Call.Rect);
    // These ops carry their own brush, so the record's state takes that brush in place of the
    // selected one. ToString prints no brush for them, so it is only visible through DrawRecords.
    r.State.LogBrush = Call.BrushValue;
    r.State.BrushPattern = Call.BrushPattern;
    break;
  case TDrawOp::InvertRect:
    addRect(Call.Rect);
    break;
  case TDrawOp::SetPixel:
    addPoints(0);
    r.Args.push_back(Call.Color);
    break;
  case TDrawOp::TextOut:
  case TDrawOp::ExtTextOut:
    addPoints(0);
    // The options and an optional rect follow the points, so the argument count varies with
    // HasRect.
    if (Call.Op == TDrawOp::ExtTextOut) {
      r.Args.push_back(Call.Options);
      if (Call.HasRect) addRect(Call.Rect);
    }
    r.Text = Call.Text.toString();
    r.Dx.assign(Call.Dx.begin(), Call.Dx.end());
    break;
  case TDrawOp::PatBlt:
  case TDrawOp::BitBlt:
  case TDrawOp::StretchBlt:
  case TDrawOp::StretchDIBits:
    // The destination is recorded as left, top, width, height, unlike addRect. BitBlt adds only
    // the source origin, PatBlt adds no source, and the stretch ops add the source size. A BitBlt
    // to (10,10)-(50,30) from (0,0) gives 10,10,40,20,0,0 and then the ROP.
    r.Args.insert(r.Args.end(),
                  {Call.Rect.Left, Call.Rect.Top, Call.Rect.Width(), Call.Rect.Height()});
    if (Call.Op == TDrawOp::BitBlt) {
      r.Args.insert(r.Args.end(), {Call.SrcRect.Left, Call.SrcRect.Top});
    } else if (Call.Op != TDrawOp::PatBlt) {
      r.Args.insert(r.Args.end(), {Call.SrcRect.Left, Call.SrcRect.Top, Call.SrcRect.Width(),
                                   Call.SrcRect.Height()});
    }
    r.Args.push_back(Call.Rop);
    // Copies the QImage into a shared record so the image outlives the call. Qt shares the pixel
    // data until either copy is changed.
    if (Call.Image) r.Image = std::make_shared<const QImage>(*Call.Image);
    break;
  }
  FRecords.push_back(std::move(r));
  return true;
}

// Records a non-draw call with its arguments and a state snapshot. IsDraw is not set here, unlike
// in Draw.
void TRecordingDC::StateCall(const char* Name, std::initializer_list<std::int64_t> Args) {
  TDcRecord r;
  r.Op = QLatin1String(Name);
  r.Args.assign(Args.begin(), Args.end());
  r.State = State();
  FRecords.push_back(std::move(r));
}

} // namespace platform
