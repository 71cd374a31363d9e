// Data sources of a report page.
//
// The data-source manager (one per page) opens each data source a run needs and, at the end of
// the run, closes exactly the data sets that it opened itself, leaving those the application had
// opened as they were. It holds weak references: a data source or data set freed between runs is
// simply forgotten, and a data set closed between runs is opened again when a run needs it.
//
// A data-source guide, placed on a group page at design time, records for one data source the
// update level of its variables and whether the design tools may create its database variables
// by themselves.
#pragma once

#include "platform/data/DataSet.h"
#include "platform/forms/Controls.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Properties.h"

#include <QString>
#include <memory>
#include <vector>

namespace ryx {

class TJexLevel;
class TJexPage;
class TJexDSGuide;

// One data source the manager has seen.
class TRyxDataSource : public platform::TObject {
  RYX_CLASS(TRyxDataSource, platform::TObject)
public:
  explicit TRyxDataSource(platform::TDataSource* DS);
  // Closes what this entry opened.
  ~TRyxDataSource() override;

  platform::TDataSource* DataSource() const { return FDataSource.Get(); }
  // True while this entry opened the data set and has to close it.
  bool CloseDataSource() const { return FCloseDataSource; }
  // True when the last attempt to open the data set failed.
  bool UnableToActivate() const { return FUnableToActivate; }
  // The data set's own message when the last attempt to open it raised; empty otherwise.
  const QString& OpenError() const { return FOpenError; }

  // Opens the data set when it is not open; true when it is open afterwards. A failure to open
  // is swallowed (UnableToActivate, OpenError) and answers false.
  bool OpenSource();
  // Closes the data set that this entry opened, when it still exists and is open.
  void CloseSource();

private:
  platform::TComponentRef<platform::TDataSource> FDataSource;
  // The data set this entry opened (it stays the one to close even when the data source is
  // given another data set).
  platform::TComponentRef<platform::TDataSet> FOpenedDataSet;
  bool FCloseDataSource = false;
  bool FUnableToActivate = false;
  QString FOpenError;
};

// Opens the data sources of a page's runs and closes those it opened.
class TRyxDataSourceManager : public platform::TObject {
  RYX_CLASS(TRyxDataSourceManager, platform::TObject)
public:
  TRyxDataSourceManager();
  // Closes what the manager opened.
  ~TRyxDataSourceManager() override;

  const std::vector<std::unique_ptr<TRyxDataSource>>& DSList() const { return FDSList; }

  // True when DS's data set is open afterwards: the first call for DS opens it when needed and
  // remembers whether it did; later calls answer whether it is open, and try again to open one
  // that could not be opened before. False for null, for a data source without data set and
  // when opening fails (no exception; OpenError keeps the data set's message).
  bool ActivateDataSource(platform::TDataSource* DS);
  // The message of the first data source, in the order of first use, whose data set raised when
  // it was to be opened (empty when none did): a run that meets it ends with this cause.
  QString OpenError() const;
  // Closes, in the order of first use, every data set the manager opened and still open, and
  // forgets all entries (also those whose data source was freed).
  void CloseDataSources();

private:
  std::vector<std::unique_ptr<TRyxDataSource>> FDSList;
};

// The data link of a guide: repaints the page at design time when the data set opens or closes.
class TRyxDataLink : public platform::TDataLink {
  RYX_CLASS(TRyxDataLink, platform::TDataLink)
public:
  TRyxDataLink() = default;

  TJexDSGuide* DSG() const { return FDSG; }
  void SetDSG(TJexDSGuide* Value) { FDSG = Value; }

protected:
  void ActiveChanged() override;

private:
  TJexDSGuide* FDSG = nullptr;
};

// The guide of one data source on a group page.
class TJexDSGuide : public platform::TControl {
  RYX_CLASS(TJexDSGuide, platform::TControl)
public:
  explicit TJexDSGuide(platform::TComponent* AOwner);
  ~TJexDSGuide() override;

  bool CreateVariables() const { return FCreateVariables; }
  TJexLevel* UpdateLevel() const { return FUpdateLevel.Get(); }
  platform::TDataSource* DataSource() const { return GetDataSource(); }
  TRyxDataLink* DataLink() const { return FDataLink.get(); }
  // The parent page; null when the parent is not a page.
  TJexPage* Page() const;

  // Null falls back to the detail band's level; tells the page that variables changed.
  virtual void SetUpdateLevel(TJexLevel* Value);
  virtual void SetCreateVariables(bool Value);
  virtual void SetDataSource(platform::TDataSource* Value);
  virtual platform::TDataSource* GetDataSource() const;

  // Accepts only a group page (or none): any other parent raises EAbort. Registers with a new
  // page and unregisters from the old one.
  void SetParent(platform::TWinControl* AParent) override;
  // A guide draws nothing.
  void PaintTo(platform::TDeviceContext& Dc, int X, int Y) override;

protected:
  void Notification(platform::TComponent* AComponent, platform::TOperation Operation) override;
  // True when the page is there and not being destroyed.
  bool PageAlive() const;

private:
  static void Publish(platform::TPublisher<TJexDSGuide>& P);

  bool FCreateVariables = true;
  platform::TComponentRef<TJexLevel> FUpdateLevel;
  std::unique_ptr<TRyxDataLink> FDataLink;
};

} // namespace ryx
