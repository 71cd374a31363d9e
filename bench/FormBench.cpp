// Making and freeing forms of many components, each beside a plain loop in the same process that
// makes and frees the same objects in code, each on its own (..._LoopBaseline). Every case must
// take time linear in N: the items per second stay about the same from one size to the next, and
// the ratio says what owning, reading, linking and notifying add.
// - ReadAndFreeForm: a form file of N labels on a form is read from its text and freed again.
// - FreeLinkedForm: a form of a data source and N components linked to it (a data link and a
//   free notification each, as a report's database variables are) is made as the form reader
//   makes it and freed.
// - CreateOwned: N components are made in code under one owner, which is then freed.
// - CollectionClear: a collection of N items is filled and cleared.
// - ScrollLinkedSource: a data set of 280 rows is walked while N links hang on its data source;
//   the baseline makes the same N calls per row straight from a loop.
#include "platform/data/DataSet.h"
#include "platform/data/MemDataSet.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Persistent.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace platform;

namespace {

QString LabelName(int I) {
  return QStringLiteral("Label%1").arg(I + 1);
}
int LabelLeft(int I) {
  return 8 + (I % 10) * 60;
}
int LabelTop(int I) {
  return 8 + (I / 10) * 20;
}
QString LabelCaption(int I) {
  return QStringLiteral("Value %1").arg(I);
}

// The text of a form holding Count labels.
QString FormText(int Count) {
  QString text = QStringLiteral("object Report: TForm\n  Left = 0\n  Top = 0\n");
  for (int i = 0; i < Count; ++i)
    text += QStringLiteral("  object %1: TLabel\n    Left = %2\n    Top = %3\n    Width = 50\n"
                           "    Height = 13\n    Caption = '%4'\n  end\n")
                .arg(LabelName(i))
                .arg(LabelLeft(i))
                .arg(LabelTop(i))
                .arg(LabelCaption(i));
  return text + QStringLiteral("end\n");
}

void BM_ReadAndFreeForm(benchmark::State& state) {
  const int count = int(state.range(0));
  const QString text = FormText(count);
  for (auto _ : state) {
    TComponent* form = ReadComponentFromText(text);
    benchmark::DoNotOptimize(form);
    form->Free();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReadAndFreeForm)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadAndFreeForm_LoopBaseline(benchmark::State& state) {
  const int count = int(state.range(0));
  std::vector<TLabel*> labels(std::size_t(count), nullptr);
  for (auto _ : state) {
    auto* form = TComponent::Create<TForm>(nullptr);
    form->SetName(QStringLiteral("Report"));
    for (int i = 0; i < count; ++i) {
      auto* label = TComponent::Create<TLabel>(nullptr);
      label->SetName(LabelName(i));
      label->SetBounds(LabelLeft(i), LabelTop(i), 50, 13);
      label->SetCaption(LabelCaption(i));
      labels[std::size_t(i)] = label;
    }
    benchmark::DoNotOptimize(labels.data());
    for (int i = count - 1; i >= 0; --i)
      labels[std::size_t(i)]->Free();
    form->Free();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReadAndFreeForm_LoopBaseline)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// A component linked to a data source as a report's database variable is: a data link to it and
// a free notification, dropped when the source goes.
class TLinkedItem : public TComponent {
  RYX_CLASS(TLinkedItem, TComponent)
public:
  void SetSource(TDataSource* Source) {
    FLink.SetDataSource(Source);
    if (Source) FreeNotification(Source);
  }

protected:
  void Notification(TComponent* C, TOperation Operation) override {
    inherited::Notification(C, Operation);
    if (Operation == opRemove && C && C == FLink.DataSource()) FLink.SetDataSource(nullptr);
  }

private:
  TDataLink FLink;
};

void BM_FreeLinkedForm(benchmark::State& state) {
  const int count = int(state.range(0));
  for (auto _ : state) {
    auto* form = TComponent::Create<TForm>(nullptr);
    // Made as the form reader makes them (insertions are not passed on while it reads).
    form->IncludeState(csReading);
    auto* source = TComponent::Create<TDataSource>(form);
    for (int i = 0; i < count; ++i)
      TComponent::Create<TLinkedItem>(form)->SetSource(source);
    form->ExcludeState(csReading);
    form->Free();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FreeLinkedForm)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_FreeLinkedForm_LoopBaseline(benchmark::State& state) {
  const int count = int(state.range(0));
  std::vector<TLinkedItem*> items(std::size_t(count), nullptr);
  for (auto _ : state) {
    auto* form = TComponent::Create<TForm>(nullptr);
    for (int i = 0; i < count; ++i)
      items[std::size_t(i)] = TComponent::Create<TLinkedItem>(nullptr);
    benchmark::DoNotOptimize(items.data());
    for (int i = count - 1; i >= 0; --i)
      items[std::size_t(i)]->Free();
    form->Free();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FreeLinkedForm_LoopBaseline)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

void BM_CreateOwned(benchmark::State& state) {
  const int count = int(state.range(0));
  for (auto _ : state) {
    auto* owner = TComponent::Create<TComponent>(nullptr);
    for (int i = 0; i < count; ++i)
      TComponent::Create<TComponent>(owner);
    owner->Free();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateOwned)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_CreateOwned_LoopBaseline(benchmark::State& state) {
  const int count = int(state.range(0));
  std::vector<TComponent*> made(std::size_t(count), nullptr);
  for (auto _ : state) {
    auto* owner = TComponent::Create<TComponent>(nullptr);
    for (int i = 0; i < count; ++i)
      made[std::size_t(i)] = TComponent::Create<TComponent>(nullptr);
    benchmark::DoNotOptimize(made.data());
    for (int i = count - 1; i >= 0; --i)
      made[std::size_t(i)]->Free();
    owner->Free();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateOwned_LoopBaseline)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

void BM_CollectionClear(benchmark::State& state) {
  const int count = int(state.range(0));
  TCollection collection;
  for (auto _ : state) {
    for (int i = 0; i < count; ++i)
      collection.Add();
    collection.Clear();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CollectionClear)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_CollectionClear_LoopBaseline(benchmark::State& state) {
  const int count = int(state.range(0));
  std::vector<std::unique_ptr<TCollectionItem>> items;
  for (auto _ : state) {
    for (int i = 0; i < count; ++i)
      items.push_back(std::make_unique<TCollectionItem>());
    benchmark::DoNotOptimize(items.data());
    while (!items.empty())
      items.pop_back();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CollectionClear_LoopBaseline)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

// Counts the rows its data set moves by.
class TCountingLink : public TDataLink {
public:
  long long Moved = 0;

protected:
  void DataSetScrolled(int Distance) override { Moved += Distance; }
};

constexpr int ScrolledRows = 280;

void BM_ScrollLinkedSource(benchmark::State& state) {
  const int count = int(state.range(0));
  TComponentPtr<TComponent> owner(TComponent::Create<TComponent>(nullptr));
  auto* data = TComponent::Create<TMemDataSet>(owner.get());
  data->FieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  data->CreateDataSet();
  for (int i = 0; i < ScrolledRows; ++i)
    data->AppendRecord({i});
  auto* source = TComponent::Create<TDataSource>(owner.get());
  source->SetDataSet(data);
  std::vector<std::unique_ptr<TCountingLink>> links;
  for (int i = 0; i < count; ++i) {
    links.push_back(std::make_unique<TCountingLink>());
    links.back()->SetDataSource(source);
  }
  for (auto _ : state) {
    for (data->First(); !data->Eof(); data->Next()) {
    }
  }
  benchmark::DoNotOptimize(links.front()->Moved);
  state.SetItemsProcessed(state.iterations() * count * ScrolledRows);
}
BENCHMARK(BM_ScrollLinkedSource)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

// The calls a linear walk makes, without a data set: one virtual call per link and row.
class TCountingTarget {
public:
  virtual ~TCountingTarget() = default;
  virtual void Scrolled(int Distance) { Moved += Distance; }
  long long Moved = 0;
};

void BM_ScrollLinkedSource_LoopBaseline(benchmark::State& state) {
  const int count = int(state.range(0));
  std::vector<std::unique_ptr<TCountingTarget>> targets;
  for (int i = 0; i < count; ++i)
    targets.push_back(std::make_unique<TCountingTarget>());
  for (auto _ : state) {
    for (int row = 0; row < ScrolledRows; ++row)
      for (const auto& t : targets)
        t->Scrolled(1);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(targets.front()->Moved);
  state.SetItemsProcessed(state.iterations() * count * ScrolledRows);
}
BENCHMARK(BM_ScrollLinkedSource_LoopBaseline)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
