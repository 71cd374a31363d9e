// Metafile playback onto a device context: Windows metafiles (optionally with the 22-byte
// placeable header) and enhanced metafiles, common records only (objects, lines, shapes, text,
// mapping, saved states, StretchDIBits); other records are skipped. Every record length is checked
// against the data; malformed data raises EGdiError ("WMF: ..." / "EMF: ...") naming the byte
// offset.
//
// Placeable header (22 bytes): key u32 = 0x9AC6CDD7, hmf i16, bbox left/top/right/bottom i16,
//   units per inch u16, reserved u32, checksum u16 (XOR of the ten preceding u16 words).
// WMF: header (9 words: type, header words = 9, version, size in words u32, objects, max record
//   u32, params); records: size in words u32, function u16, parameters (u16 words, reversed order
//   for most coordinate records); record 0x0000 ends the file.
// EMF: records of type u32, size u32 (a multiple of 4), EMR_HEADER first with the bounds and
//   frame; EMR_EOF (14) ends.
#pragma once

#include "platform/gdi/DeviceContext.h"

#include <QByteArray>

namespace platform {

inline constexpr std::uint32_t PlaceableMetafileKey = 0x9AC6CDD7;

bool IsPlaceableMetafile(QByteArrayView Data);
bool IsEnhancedMetafile(QByteArrayView Data);

// Plays a Windows metafile stretched into Target (logical units of Dc). The picture's frame is the
// placeable header's bounding box, else the file's own window origin and extent. The context's
// state is saved and restored around the playback; objects the file creates are deleted after.
void PlayWmf(TDeviceContext& Dc, QByteArrayView Data, const TRect& Target);
// Plays an enhanced metafile: its frame (the header's bounds) is mapped onto Target.
void PlayEmf(TDeviceContext& Dc, QByteArrayView Data, const TRect& Target);
// Either kind, recognised by its first bytes; EGdiError for anything else.
void PlayMetafile(TDeviceContext& Dc, QByteArrayView Data, const TRect& Target);

} // namespace platform
