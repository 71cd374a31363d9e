// Reading and freeing forms of many components: a form file of N labels on a form (1,000, 10,000
// and 100,000) is read from its text and the form freed again, beside a plain loop that creates
// the same objects in code (a form and N labels with the same names, bounds and captions, each
// on its own) and frees them again (..._LoopBaseline). Both must take time linear in N: the
// items per second stay about the same from one size to the next, and the ratio says what
// reading the text, owning and parenting add.
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"
#include "platform/rtl/Filer.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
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

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
