// Class descriptors: names, inheritance and the checked cast.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"

#include <gtest/gtest.h>

namespace {

using platform::TObject;

// A two-level chain under TObject, declared only through RYX_CLASS, for checking names, ancestry
// and casts.
class TAnimal : public TObject {
  RYX_CLASS(TAnimal, TObject)
};

class TDog : public TAnimal {
  RYX_CLASS(TDog, TAnimal)
};

TEST(ObjectTest, ClassNamesAndInheritance) {
  TDog dog;
  TObject& obj = dog;
  EXPECT_EQ(obj.ClassName(), QStringLiteral("TDog"));
  EXPECT_TRUE(obj.InheritsFrom(TAnimal::StaticClass()));
  EXPECT_FALSE(TAnimal::StaticClass()->InheritsFrom(TDog::StaticClass()));
  EXPECT_EQ(TDog::StaticClass()->ClassChain(),
            (QStringList{"TDog", "TAnimal", "TObject"}));
}

TEST(ObjectTest, FactoryMakesTheDerivedClass) {
  // The descriptor's Factory builds an instance of the most derived class, not of TObject; the
  // unique_ptr owns it.
  std::unique_ptr<TObject> made(TDog::StaticClass()->Factory(nullptr));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->ClassType(), TDog::StaticClass());
}

TEST(ObjectTest, CheckedCastRaisesOnTheWrongClass) {
  TAnimal animal;
  // A null pointer casts to null, while a non-null object of the wrong class throws EInvalidCast
  // instead of giving null.
  EXPECT_EQ(platform::As<TDog>(static_cast<TObject*>(nullptr)), nullptr);
  EXPECT_THROW(platform::As<TDog>(&animal), platform::EInvalidCast);
}

} // namespace
