// The property editor of pictures (TPicture properties, such as an image label's Picture): the
// inspector shows "(None)" or the graphic's class ("(TBitmap)"); its "..." button opens the
// Picture Editor, which shows the picture scaled to fit (never enlarged), loads one from a file
// (every kind a picture reads: bitmaps, PNG, JPEG, GIF, icons, metafiles) and clears it; OK puts
// the picture into the property of every selected component, Cancel and Escape keep what they
// had. A file that is not a picture is shown as an error naming the file, and the picture in the
// editor stays as it was. The picture reaches the form file in the platform's layout of picture
// data (TPicture::DefineProperties).
#pragma once

#include "platform/designer/DesignEditors.h"

#include <QString>

namespace platform {
class TPicture;
}

namespace ryxdesign {

class TPictureProperty : public platform::TClassProperty {
  RYX_CLASS(TPictureProperty, platform::TClassProperty)
public:
  platform::TPropertyAttributes GetAttributes() override;
  QString GetValue() override;
  void Edit() override;
};

// The file dialog filter of the picture files the editor loads.
extern const QString PictureFileFilter;

// Runs the Picture Editor on a copy of Picture; true (and Picture holds the result) on OK.
bool EditPictureDialog(platform::TPicture& Picture);

// Registers the editor for every TPicture property (called by the Standard package's
// registration).
void RegisterPictureEditor();

} // namespace ryxdesign
