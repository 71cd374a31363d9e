// Tests of the page-file holder (signature check, failed loads, ownership) and of the
// device-context target (page clamping, playing on the context it is given).
#include "ryxcore/output/RyxFileFiler.h"

#include "tests/ryxcore/output/ViewerSupport.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/rtl/Streams.h"

#include <QTemporaryDir>

namespace ryx {
namespace {

using viewer_test::MakeFile;

// The texts a recording context saw, in order.
QStringList Texts(const platform::TRecordingDC& Dc) {
  QStringList texts;
  for (const platform::TDcRecord& r : Dc.DrawRecords())
    if (!r.Text.isEmpty()) texts << r.Text;
  return texts;
}

TEST(RyxFilerTest, LoadsAPageFileAndRefusesOtherBytesKeepingTheFileItHolds) {
  auto made = MakeFile(2);
  platform::TMemoryStream bytes;
  made->SaveToStream(bytes);
  bytes.SetPosition(0);

  TRyxFiler filer;
  filer.LoadFromStream(bytes);
  TRyxRyxFile* first = filer.RyxRyxFile();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->PageCount(), 2);
  EXPECT_TRUE(filer.OwnsRyxFile());

  for (const QByteArray& junk : {QByteArray("RY"), QByteArray(300, 'x')}) {
    platform::TMemoryStream other;
    other.WriteBuffer(junk.constData(), junk.size());
    other.SetPosition(0);
    try {
      filer.LoadFromStream(other);
      ADD_FAILURE() << "no error for " << junk.size() << " bytes";
    } catch (const platform::Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("ERROR: not an RYX file"));
    }
    EXPECT_EQ(filer.RyxRyxFile(), first);
  }
}

TEST(RyxFilerTest, AFileThatFailsToLoadLeavesTheFilerEmpty) {
  TRyxFiler filer;
  filer.LoadFromFile(QStringLiteral(RYX_TEST_DATA_DIR "/ryx/sample-v5.ryx"));
  ASSERT_NE(filer.RyxFile(), nullptr);
  EXPECT_ANY_THROW(filer.LoadFromFile(QStringLiteral(RYX_TEST_DATA_DIR "/ryx/bad-truncated.ryx")));
  EXPECT_EQ(filer.RyxFile(), nullptr);
  // Saving and sending without a file do nothing.
  platform::TMemoryStream out;
  filer.SaveToStream(out);
  EXPECT_EQ(out.Size(), 0);
}

TEST(RyxFilerTest, OwnsWhatItIsGivenAndOnlyShowsWhatItBorrows) {
  auto shown = MakeFile(1);
  {
    TRyxFiler filer;
    filer.ShowRyxFile(shown.get());
    EXPECT_EQ(filer.RyxFile(), shown.get());
    EXPECT_FALSE(filer.OwnsRyxFile());
    // Replacing a borrowed file does not free it.
    filer.SetRyxFile(MakeFile(2));
    EXPECT_TRUE(filer.OwnsRyxFile());
    // Letting go hands an owned file back.
    std::unique_ptr<TRyxFile> back = filer.ReleaseRyxFile();
    EXPECT_EQ(back->PageCount(), 2);
    EXPECT_EQ(filer.RyxFile(), nullptr);
    filer.ShowRyxFile(shown.get());
    EXPECT_EQ(filer.ReleaseRyxFile(), nullptr);
    filer.ShowRyxFile(shown.get());
  }
  // The borrowed file outlived the filer.
  EXPECT_EQ(shown->PageCount(), 1);
}

TEST(RyxDeviceContextTest, PlaysTheClampedPageOnItsContext) {
  auto file = MakeFile(3);
  TRyxDeviceContext target;
  platform::TRecordingDC dc;
  target.SetDC(&dc);
  const struct {
    int Asked;
    QString Shown;
  } cases[] = {{0, "Page 1"}, {2, "Page 2"}, {9, "Page 3"}};
  for (const auto& c : cases) {
    dc.Clear();
    file->SendPage(&target, c.Asked);
    EXPECT_EQ(Texts(dc), QStringList{c.Shown}) << c.Asked;
  }
  // A file still being recorded does not show its open last page.
  auto open = MakeFile(3, false);
  dc.Clear();
  open->SendPage(&target, 3);
  EXPECT_EQ(Texts(dc), QStringList{QStringLiteral("Page 2")});
  // A target loads nothing.
  QTemporaryDir dir;
  const QString path = viewer_test::SaveFile(*file, dir.path(), QStringLiteral("a.ryx"));
  EXPECT_NO_THROW(target.LoadFromFile(path));
  EXPECT_EQ(target.PageCount(), 0);
}

} // namespace
} // namespace ryx
