// The host address list, read inside a namespace whose interfaces the test controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/enum/KTHostIPEnumerator.h"
#include "support/NetNamespace.h"

namespace zorvane::test {
namespace {

// Splits a list of zero-terminated texts laid end to end. It relies on `count` and not on a
// closing empty text, so the count must not exceed what the list holds. With 12-character names
// the second starts at offset 13.
std::vector<std::string> Names(const char* list, int32_t count) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < count; ++i) {
    names.emplace_back(list);
    list += names.back().size() + 1;
  }
  return names;
}

TEST(HostIPEnumeratorTest, ListsAddressesOfInterfacesThatAreUpWithoutLoopback) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  const std::string& ns = net.HostNamespace();
  ASSERT_TRUE(net.Ip(ns, {"addr", "add", "198.51.100.9/24", "dev", net.HostDevice()}));
  ASSERT_TRUE(net.Ip(ns, {"link", "add", "zvdown", "type", "veth", "peer", "name", "zvdownpeer"}));
  ASSERT_TRUE(net.Ip(ns, {"addr", "add", "198.51.100.200/32", "dev", "zvdown"}));  // stays down

  std::vector<std::string> names;
  int32_t needed = -1;
  std::vector<char16_t> wide(64, u'#');
  int32_t wideNeeded = -1;
  int32_t wideCount = -1;
  int32_t smallCount = -1;
  int32_t smallNeeded = -1;
  ASSERT_TRUE(net.RunIn(ns, [&] {
    KTHostIPEnumerator enumerator;
    char list[100];
    names = Names(list, enumerator.Enumerate(list, sizeof list, &needed));
    // Exactly the needed size for the wide list holds every name.
    enumerator.EnumerateW(nullptr, 0, &wideNeeded);
    wideCount = enumerator.EnumerateW(wide.data(), wideNeeded, nullptr);
    // Room for one name only: the second is left out but still counted.
    char small[14];
    smallCount = enumerator.Enumerate(small, sizeof small, &smallNeeded);
  }));
  EXPECT_EQ(names, (std::vector<std::string>{"198.51.100.1", "198.51.100.9"}));
  EXPECT_EQ(needed, 14 + 14);
  EXPECT_EQ(wideNeeded, 2 * 12 + 4 + 2 * 12 + 4);
  EXPECT_EQ(wideCount, 2);
  EXPECT_EQ(std::u16string(wide.data()), u"198.51.100.1");
  EXPECT_EQ(std::u16string(wide.data() + 13), u"198.51.100.9");
  EXPECT_EQ(wide[26], u'\0');
  EXPECT_EQ(smallCount, 1);
  EXPECT_EQ(smallNeeded, 28);
}

TEST(HostIPEnumeratorTest, OnlyLoopbackGivesNoNames) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  int32_t count = -1;
  int32_t needed = -1;
  ASSERT_TRUE(net.Ip(net.HostNamespace(), {"addr", "flush", "dev", net.HostDevice()}));
  ASSERT_TRUE(net.RunIn(net.HostNamespace(), [&] {
    KTHostIPEnumerator enumerator;
    count = enumerator.Enumerate(nullptr, 0, &needed);
  }));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(needed, 0);
}

}  // namespace
}  // namespace zorvane::test
