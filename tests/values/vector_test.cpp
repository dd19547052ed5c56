/*
 * Tests the vector's storage block, its growth rule, its in-place and new-block inserts, erase and
 * resize, and its copy, move and assignment, first with bytes and then with values. Blocks come
 * from counting routines on side A or side B, whose request sizes and live blocks show which side
 * made each block and whether it went back there. Tests using the CountedBlocks fixture read those
 * counters, and the refusal test sets side_a::refuse to make side A's allocation throw. Values
 * hold strings from side A inside a side B vector, so a string copied, lost or destroyed twice
 * shows in side A's live count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "counting_routines.h"
#include "values/any_regular.h"
#include "values/vector.h"

namespace {

using ombrix::any_regular_t;
using ombrix::capture_allocator;
using ombrix::string_t;
using ombrix::vector;

std::string text_of(const vector<char>& v) { return std::string(v.begin(), v.end()); }

// A vector of the bytes with the given capacity, its blocks from side S.
template <typename S>
vector<char> counted_bytes(const std::string& text, std::size_t capacity) {
  // Reserving first gives exactly the asked capacity when the text fits, so the append that
  // follows finds room and takes no new block; "abc" with 5 gives size 3, capacity 5.
  vector<char> v(S::allocator());
  v.reserve(capacity);
  v.append(text.data(), text.data() + text.size());
  return v;
}

// With default routines, an empty text and capacity 0 leave the vector with no block at all.
vector<char> default_bytes(const std::string& text, std::size_t capacity) {
  vector<char> v;
  v.reserve(capacity);
  v.append(text.data(), text.data() + text.size());
  return v;
}

using Vector = CountedBlocks;

// For n of 1, reserve asks for nothing, since the constructor's block already has capacity 1; the
// last request is then that block, which still has the size expected for capacity 1.
TEST_F(Vector, BlockRequestsCountTheHeaderAndTheElements) {
  for (std::size_t n : {1u, 4u, 100u}) {
    SCOPED_TRACE("capacity " + std::to_string(n));
    vector<char> bytes(side_a::allocator());
    bytes.reserve(n);
    EXPECT_EQ(side_a::requests.back(), char_block_bytes(n));
    vector<any_regular_t> values(side_a::allocator());
    values.reserve(n);
    EXPECT_EQ(side_a::requests.back(), value_block_bytes(n));
  }
}

// Reads the first three header words straight from the one live block: the routine table, the
// finish (begin plus 3) and the end of storage (begin plus 5); the elements start after four
// words.
TEST_F(Vector, BlockHeaderHoldsRoutinesFinishAndEndOfStorageBeforeTheElements) {
  vector<char> v = counted_bytes<side_a>("abc", 5);
  ASSERT_EQ(side_a::live.size(), 1u);
  const auto* block = static_cast<const unsigned char*>(*side_a::live.begin());
  const void* words[4];
  std::memcpy(words, block, sizeof words);
  EXPECT_EQ(words[0], &side_a::table);
  EXPECT_EQ(words[1], v.end());
  EXPECT_EQ(words[2], v.begin() + 5);
  EXPECT_EQ(static_cast<const void*>(v.begin()), block + 4 * sizeof(void*));
}

// Each full push_back reserves the larger of twice the size and size plus 1: from 0 that gives 1,
// then 2, 4, 8 and 16, with no growth while room is left.
TEST(VectorGrowth, PushBackFromEmptyGivesCapacities1248) {
  vector<char> v;
  std::vector<std::size_t> capacities;
  for (char c = 'a'; c < 'a' + 9; ++c) {
    v.push_back(c);
    capacities.push_back(v.capacity());
  }
  EXPECT_EQ(capacities, (std::vector<std::size_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
  EXPECT_EQ(text_of(v), "abcdefghi");
}

// Traced through the growth rule: size 0 plus 3 gives max(0, 3) = 3; size 2 plus 1 gives max(4, 3)
// = 4; size 2 plus 5 gives max(4, 7) = 7; the last two cases have room and keep their block.
TEST(VectorGrowth, AppendTakesTheLargerOfTwiceTheSizeAndTheSizeNeeded) {
  struct Case {
    const char* initial;
    std::size_t capacity;
    const char* appended;
    std::size_t expected_capacity;
  };
  const Case cases[] = {
      {"", 0, "abc", 3},
      {"ab", 2, "c", 4},
      {"ab", 2, "cdefg", 7},
      {"abc", 4, "d", 4},  // room enough: no new block
      {"abc", 8, "defgh", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.initial) + " + " + c.appended);
    vector<char> v = default_bytes(c.initial, c.capacity);
    const char* const before = v.begin();
    v.append(c.appended, c.appended + std::strlen(c.appended));
    EXPECT_EQ(text_of(v), std::string(c.initial) + c.appended);
    EXPECT_EQ(v.capacity(), c.expected_capacity);
    // Only when the capacity stayed must the elements still be in the same block.
    if (c.capacity == c.expected_capacity) {
      EXPECT_EQ(v.begin(), before);
    }
  }
}

// Growth goes 3 to max(6, 4) = 6 on the fourth push, then to max(12, 11) = 12 on the append; each
// reserve takes the routines stored in the old block, so every block comes from side A.
TEST_F(Vector, ReservePushBackAndAppendKeepTheRoutinesOfTheVector) {
  vector<char> v(side_a::allocator());
  v.reserve(3);
  for (char c : std::string("abcdef")) v.push_back(c);
  v.append("ghijk", "ghijk" + 5);
  EXPECT_EQ(v.get_allocator(), side_a::allocator());
  EXPECT_EQ(text_of(v), "abcdefghijk");
  EXPECT_EQ(side_a::live.size(), 1u);  // each older block went back to side A
  const std::size_t requests = side_a::requests.size();
  v.reserve(2);
  EXPECT_EQ(side_a::requests.size(), requests);
}

// A block is the only place the routines are kept, so keeping side A's routines costs a block of
// capacity 1, while default routines need none.
TEST_F(Vector, EmptyVectorKeepsOtherRoutinesInABlockOfCapacityOne) {
  const vector<char> with_other(side_a::allocator());
  EXPECT_EQ(with_other.capacity(), 1u);
  EXPECT_TRUE(with_other.empty());
  EXPECT_EQ(with_other.get_allocator(), side_a::allocator());
  const vector<char> with_default{capture_allocator()};
  EXPECT_EQ(with_default.capacity(), 0u);
}

// With room for k the insert shifts the tail in place; without it, it builds a block of the larger
// of twice the size and size plus k through default routines, so "XXX" into size 5 gives max(10,
// 8) = 10.
TEST_F(Vector, InsertWorksInPlaceWithRoomAndOtherwiseThroughANewDefaultBlock) {
  struct Case {
    const char* what;
    const char* initial;
    std::size_t capacity;
    std::size_t position;
    const char* inserted;
    bool as_copies;  // count form: strlen(inserted) copies of inserted[0]
    const char* expected;
    std::size_t expected_capacity;
    bool in_place;
  };
  const Case cases[] = {
      {"one byte into size 5, capacity 6", "abcde", 6, 2, "X", true, "abXcde", 6, true},
      {"three bytes into size 5, capacity 6", "abcde", 6, 2, "XXX", true, "abXXXcde", 10, false},
      {"copies as many as the tail", "abcd", 8, 2, "XX", true, "abXXcd", 8, true},
      {"copies at the end", "abc", 8, 3, "ZZ", true, "abcZZ", 8, true},
      {"range shorter than the tail", "abcd", 6, 1, "XY", false, "aXYbcd", 6, true},
      {"range longer than the tail", "abcd", 8, 3, "XYZ", false, "abcXYZd", 8, true},
      {"range at the front without room", "abc", 3, 0, "XY", false, "XYabc", 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vector<char> v = counted_bytes<side_a>(c.initial, c.capacity);
    const char* const old_begin = v.begin();
    const std::size_t k = std::strlen(c.inserted);
    // In the count form, inserted only supplies the count and its first byte.
    const char* result =
        c.as_copies ? v.insert(v.begin() + c.position, k, c.inserted[0])
                    : v.insert(v.begin() + c.position, c.inserted, c.inserted + k);
    EXPECT_EQ(text_of(v), c.expected);
    EXPECT_EQ(v.capacity(), c.expected_capacity);
    // Whichever path is taken, the result points just past the inserted elements.
    EXPECT_EQ(result, v.begin() + c.position + k);
    if (c.in_place) {
      EXPECT_EQ(v.begin(), old_begin);
      EXPECT_EQ(v.get_allocator(), side_a::allocator());
    } else {
      EXPECT_EQ(v.get_allocator(), capture_allocator());
      // The old block was freed through side A's routines stored in it, though the new block uses
      // default ones.
      EXPECT_TRUE(side_a::live.empty()) << "the old block went back to side A";
    }
  }
}

// insert captures x by value before anything moves, so v[4] still counts as 'e' even when the
// shift or a new block moves or frees the byte it referred to.
TEST_F(Vector, InsertedCopiesCarryTheValueTheByteHadWhenTheInsertBegan) {
  struct Case {
    const char* what;
    std::size_t capacity;
    std::size_t position;
    std::size_t count;
    const char* expected;
  };
  const Case cases[] = {
      {"the byte moves when the tail shifts", 10, 1, 1, "aebcde"},
      {"the byte lies in the shifted part", 10, 0, 2, "eeabcde"},
      {"the byte's block is replaced", 5, 0, 3, "eeeabcde"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vector<char> v = counted_bytes<side_a>("abcde", c.capacity);
    v.insert(v.begin() + c.position, c.count, v[4]);
    EXPECT_EQ(text_of(v), c.expected);
  }
}

// push_back takes its argument by value, so v[0] is copied before growth to capacity 4 frees the
// old block.
TEST(VectorPushBack, PushingAnElementOfAFullVectorIsSafe) {
  vector<char> v = default_bytes("ab", 2);
  v.push_back(v[0]);
  EXPECT_EQ(text_of(v), "aba");
}

// Growing goes through insert with T(), which is zero for char; with no room, insert takes a new
// default-routine block of max(4, 5) = 5, so side A's routines are lost.
TEST_F(Vector, ResizeCutsOrPadsWithZeroBytes) {
  struct Case {
    const char* initial;
    std::size_t capacity;
    std::size_t size;
    std::string expected;
    bool keeps_routines;
  };
  const Case cases[] = {
      {"abcd", 6, 2, "ab", true},
      {"ab", 6, 4, std::string("ab\0\0", 4), true},
      {"ab", 2, 5, std::string("ab\0\0\0", 5), false},  // grows by insert: default routines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.initial) + " to " + std::to_string(c.size));
    vector<char> v = counted_bytes<side_a>(c.initial, c.capacity);
    v.resize(c.size);
    EXPECT_EQ(text_of(v), c.expected);
    EXPECT_EQ(v.get_allocator() == side_a::allocator(), c.keeps_routines);
  }
}

// insert, and resize and pop_back through it, write elements as bytes: a vector
// of values, whose elements are not trivially copyable, does not offer them.
template <template <typename> class Operation, typename V, typename = void>
struct offers : std::false_type {};
// Chosen when Operation<V> names a valid type; for a vector of values the for_bytes condition
// removes the member, the decltype fails, and the false primary applies.
template <template <typename> class Operation, typename V>
struct offers<Operation, V, std::void_t<Operation<V>>> : std::true_type {};

template <typename V>
using resize_call = decltype(std::declval<V&>().resize(0));
template <typename V>
using pop_back_call = decltype(std::declval<V&>().pop_back());
// A plain nullptr converts to the pointer iterator; decltype only checks the call can be formed
// and nothing runs.
template <typename V>
using fill_insert_call = decltype(std::declval<V&>().insert(nullptr, 0, std::declval<const typename V::value_type&>()));
template <typename V>
using range_insert_call = decltype(std::declval<V&>().insert(nullptr, std::declval<const typename V::value_type*>(),
                                                             std::declval<const typename V::value_type*>()));

// True only if the operation exists for bytes and is missing for values.
template <template <typename> class Operation>
constexpr bool for_bytes_only =
    offers<Operation, vector<char>>::value && !offers<Operation, vector<any_regular_t>>::value;
static_assert(for_bytes_only<resize_call>);
static_assert(for_bytes_only<pop_back_call>);
static_assert(for_bytes_only<fill_insert_call>);
static_assert(for_bytes_only<range_insert_call>);

// pop_back works through resize and erase, which move the finish and keep the block.
TEST(VectorPopBack, RemovesTheLastByteAndKeepsTheBlock) {
  vector<char> v = default_bytes("abc", 3);
  v.pop_back();
  EXPECT_EQ(text_of(v), "ab");
  EXPECT_EQ(v.capacity(), 3u);
}

// An empty range, such as 3..3, moves nothing; erase only moves the finish, so capacity stays 8 in
// each case.
TEST(VectorErase, MovesTheTailDownAndGivesFirst) {
  struct Case {
    const char* initial;
    std::size_t first;
    std::size_t last;
    const char* expected;
  };
  const Case cases[] = {
      {"abcdef", 1, 3, "adef"},
      {"abc", 0, 3, ""},
      {"abc", 3, 3, "abc"},
      {"abc", 2, 3, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.initial) + " without " + std::to_string(c.first) + ".." +
                 std::to_string(c.last));
    vector<char> v = default_bytes(c.initial, 8);
    EXPECT_EQ(v.erase(v.begin() + c.first, v.begin() + c.last), v.begin() + c.first);
    EXPECT_EQ(text_of(v), c.expected);
    EXPECT_EQ(v.capacity(), 8u);
  }
}

// The sources are built before the request count is read, so a side A copy adds one request; an
// empty side A copy still takes a block of capacity 1 to keep its routines.
TEST_F(Vector, CopyKeepsTheRoutinesOfTheVectorCopiedWithCapacityOfItsSize) {
  struct Case {
    const char* what;
    vector<char> source;
    std::size_t expected_capacity;
    bool from_side_a;
  };
  const Case cases[] = {
      {"bytes from side A", counted_bytes<side_a>("abc", 8), 3, true},
      {"bytes with default routines", default_bytes("abc", 8), 3, false},
      {"empty with default routines", vector<char>(), 0, false},
      {"empty from side A", vector<char>(side_a::allocator()), 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t requests = side_a::requests.size();
    const vector<char> copy(c.source);
    EXPECT_EQ(text_of(copy), text_of(c.source));
    EXPECT_EQ(copy.capacity(), c.expected_capacity);
    EXPECT_EQ(copy.get_allocator(), c.source.get_allocator());
    if (c.from_side_a) {
      EXPECT_EQ(side_a::requests.size(), requests + 1);
    }
  }
}

// The move takes the header pointer and clears the source's, so the source has no block, capacity
// 0 and default routines.
TEST_F(Vector, MoveHandsTheBlockOverAndLeavesNone) {
  vector<char> source = counted_bytes<side_a>("abc", 4);
  const char* const block_begin = source.begin();
  const vector<char> moved(std::move(source));
  EXPECT_EQ(moved.begin(), block_begin);
  EXPECT_EQ(source.capacity(), 0u);
  EXPECT_EQ(source.get_allocator(), capture_allocator());
}

// Assignment copies b through side B and swaps, so side B holds b and the copy, while a's old
// block goes back through the side A routines stored in it.
TEST_F(Vector, AssignmentGivesEachFormerBlockBackToItsMaker) {
  vector<char> a = counted_bytes<side_a>("one", 4);
  const vector<char> b = counted_bytes<side_b>("two", 4);
  a = b;
  EXPECT_EQ(text_of(a), "two");
  EXPECT_EQ(a.get_allocator(), side_b::allocator());
  EXPECT_TRUE(side_a::live.empty());
  EXPECT_EQ(side_b::live.size(), 2u);
}

// Every operation needs a new side A block for a full vector of capacity 3; the block is requested
// before anything changes, so the refusal leaves text and capacity unchanged.
TEST_F(Vector, RefusedBlockThrowsBadAllocationAndLeavesTheVectorAsItWas) {
  struct Case {
    const char* what;
    void (*operation)(vector<char>&);
  };
  const Case cases[] = {
      {"reserve", [](vector<char>& v) { v.reserve(10); }},
      {"append", [](vector<char>& v) { v.append("defg", "defg" + 4); }},
      {"push back", [](vector<char>& v) { v.push_back('d'); }},
      {"copy", [](vector<char>& v) { const vector<char> copy(v); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vector<char> v = counted_bytes<side_a>("abc", 3);
    side_a::refuse = true;
    try {
      c.operation(v);
      ADD_FAILURE() << "no exception";
    } catch (const std::bad_alloc& e) {
      EXPECT_STREQ(e.what(), "bad allocation");
    }
    // Refusal is switched off before the checks, so later tests and the fixture's blocks are
    // unaffected.
    side_a::refuse = false;
    EXPECT_EQ(text_of(v), "abc");
    EXPECT_EQ(v.capacity(), 3u);
  }
}

// Values whose strings come from side A: a value destroyed twice would give
// its block back twice, one never destroyed would keep it.
vector<any_regular_t> counted_values(std::initializer_list<const char*> texts) {
  // The vector's blocks come from side B and grow 1, 2, 4 as values are pushed, freeing each older
  // block.
  vector<any_regular_t> values(side_b::allocator());
  for (const char* text : texts) values.push_back(any_regular_t(counted_string<side_a>(text)));
  return values;
}

std::string text_at(const vector<any_regular_t>& values, std::size_t n) {
  return values[n].cast<string_t>().to_std_string();
}

// Destroying each value frees its string block once, leaving side A empty, while the vector keeps
// its one side B block.
TEST_F(Vector, ErasingAllValuesDestroysEachOnceAndKeepsTheBlock) {
  vector<any_regular_t> values = counted_values({"0", "1", "2", "3"});
  const std::size_t capacity = values.capacity();
  values.erase(values.begin(), values.end());
  EXPECT_EQ(values.size(), 0u);
  EXPECT_EQ(values.capacity(), capacity);
  EXPECT_TRUE(side_a::live.empty());
  EXPECT_EQ(side_b::live.size(), 1u);
}

// The "3" moves onto slot 1 and the tail is destroyed; only the strings "0" and "3" remain live on
// side A.
TEST_F(Vector, ErasingValuesFromTheMiddleMovesTheTailDown) {
  vector<any_regular_t> values = counted_values({"0", "1", "2", "3"});
  EXPECT_EQ(values.erase(values.begin() + 1, values.begin() + 3), values.begin() + 1);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(text_at(values, 0), "0");
  EXPECT_EQ(text_at(values, 1), "3");
  EXPECT_EQ(side_a::live.size(), 2u);
}

// The string moves into a slot that held a bool, so after the erase that slot must read back as a
// string.
TEST_F(Vector, AValueTakingAnothersPlaceTakesItsTable) {
  vector<any_regular_t> values;
  values.push_back(any_regular_t(true));
  values.push_back(any_regular_t(counted_string<side_a>("x")));
  values.push_back(any_regular_t(2.5));
  values.erase(values.begin(), values.begin() + 1);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(text_at(values, 0), "x");
  EXPECT_EQ(values[1].cast<double>(), 2.5);
}

// Reserving beyond capacity forces a new side B block and moves each value over, so the string
// data keep their addresses and side A gets no request; push_back then fits in the room left.
TEST_F(Vector, RelocatingValuesHandsStringBlocksOverWithoutCopying) {
  vector<any_regular_t> values = counted_values({"first", "second"});
  const char* const first = values[0].cast<string_t>().c_str();
  const char* const second = values[1].cast<string_t>().c_str();
  const std::size_t requests = side_a::requests.size();
  values.reserve(values.capacity() + 5);
  values.push_back(any_regular_t(1.0));
  EXPECT_EQ(values[0].cast<string_t>().c_str(), first);
  EXPECT_EQ(values[1].cast<string_t>().c_str(), second);
  EXPECT_EQ(side_a::requests.size(), requests);
  EXPECT_EQ(values.get_allocator(), side_b::allocator());
}

// A copy constructs each value from the original rather than moving it, so each string gets its
// own side A block: two originals plus two copies make four.
TEST_F(Vector, CopyOfValuesClonesEachThroughItsModel) {
  const vector<any_regular_t> values = counted_values({"a", "b"});
  const vector<any_regular_t> copy(values);
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(text_at(copy, 1), "b");
  EXPECT_NE(copy[1].cast<string_t>().c_str(), values[1].cast<string_t>().c_str());
  EXPECT_EQ(side_a::live.size(), 4u);
}

}  // namespace
