// Symbol lookup and printing, and mementos with the host's memento manager.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fitter/h/fpp_mementos_export.h"
#include "fitter/h/fpp_symbols_export.h"
#include "host/fpp/fpp_memento_manager.h"
#include "host/mem/mem.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// Builds an integer-typed symbol. It is not equal to a text symbol created with the same number.
FPP_SYMBOL integer(FPP_SYMBOL::value_type_t value) {
    return FPP_SYMBOL(value);
}

TEST(FppSymbol, LookupFindsCreatedTextsAndNullForTheRest) {
    FTK_TEST_CAPTURE capture;
    const FPP_SYMBOL pad = FPP_SYMBOL::create("IO_PAD", 0);
    // Lookup is case-sensitive, and a text that was never created answers FPP_NULL rather than an
    // error.
    EXPECT_EQ(FPP_SYMBOL::lookup("IO_PAD"), pad);
    EXPECT_EQ(FPP_SYMBOL::lookup("io_pad"), FPP_NULL);
    EXPECT_EQ(FPP_SYMBOL::lookup("never created"), FPP_NULL);
    EXPECT_TRUE(FPP_SYMBOL::lookup("never created").is_null());

    // "NULL" is answered without the table, even a table that holds a broken entry.
    FPP_SYMBOL::s_table["NULL"] = 0;
    EXPECT_EQ(FPP_SYMBOL::lookup("NULL"), FPP_NULL);
    // Any other text mapped to id 0 trips the id>=1 check, so ids read from the table must be at
    // least 1.
    FPP_SYMBOL::s_table["broken"] = 0;
    FTK_EXPECT_INTERNAL_ERROR(FPP_SYMBOL::lookup("broken"), "id>=1");
}

TEST(FppSymbol, GetOrCreateReusesPlainTextSymbolsOnly) {
    FTK_TEST_CAPTURE capture;
    // get_or_create makes a text symbol with value 0. A second call, or a lookup, returns that
    // same symbol.
    const FPP_SYMBOL made = FPP_SYMBOL::get_or_create("1.8V");
    EXPECT_EQ(made.name(), "1.8V");
    EXPECT_EQ(made.value().i, 0);
    EXPECT_EQ(FPP_SYMBOL::get_or_create("1.8V"), made);
    EXPECT_EQ(FPP_SYMBOL::lookup("1.8V"), made);
    // A text created with a nonzero value is not reused; get_or_create stops on the zero-value
    // check.
    FPP_SYMBOL::create("group 3", 3);
    FTK_EXPECT_INTERNAL_ERROR(FPP_SYMBOL::get_or_create("group 3"), "s.value().i == 0");
}

TEST(FppSymbol, CreateWidensTheIntAndEqualityIsIdentityAndValue) {
    // create gives a text symbol that carries the int. Two creates with the same text and value
    // compare equal.
    const FPP_SYMBOL group = FPP_SYMBOL::create("7", 7);
    EXPECT_EQ(group.value().i, 7);
    EXPECT_EQ(group.type(), FPP_SYMBOL::TYPE_TEXT);
    EXPECT_EQ(FPP_SYMBOL::create("7", 7), group);
    // Equality compares the type as well as the value. The text "7" with value 7 differs from
    // integer 7, and integer 0 differs from null although null's value is also 0.
    EXPECT_NE(group, integer(7));
    EXPECT_EQ(integer(-1), integer(-1));
    EXPECT_NE(integer(0), FPP_NULL);
    EXPECT_EQ(FPP_NULL.type(), FPP_SYMBOL::TYPE_NULL);
    EXPECT_EQ(FPP_NULL.value().i, 0);
}

TEST(FppSymbol, NamesPrintTextsIntegersRealsAndNull) {
    const struct {
        FPP_SYMBOL symbol;
        const char* name;
    } cases[] = {
        {FPP_SYMBOL(42), "42"},
        {integer(-9000000000LL), "-9000000000"},
        {FPP_SYMBOL(0.5), "0.5"},
        {FPP_SYMBOL(1e20), "1e+20"},
        {FPP_NULL, "NULL"},
        {FPP_SYMBOL::create("YIC_PARTITION_HARD", 0), "YIC_PARTITION_HARD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.symbol.name(), c.name);
        EXPECT_STREQ(c.symbol.cname(), c.name);
    }
}

// The words of a symbol in their order, to break its type word.
struct SYMBOL_WORDS {
    // Mirrors the symbol's fields in order so that the type word can be overwritten. The
    // static_assert checks only the total size, not the order of the fields.
    int id;
    const std::string* name;
    const char* cname;
    FPP_SYMBOL::VALUE value;
    int type;
};
static_assert(sizeof(SYMBOL_WORDS) == sizeof(FPP_SYMBOL), "symbol layout");

TEST(FppSymbol, AnUnknownTypeWordIsDataCorruption) {
    FTK_TEST_CAPTURE capture;
    // The symbol is copied into the mirror and given type 9, which the name printer does not know,
    // then copied back. As a result type() reads the corrupted value.
    FPP_SYMBOL broken = integer(1);
    SYMBOL_WORDS words;
    std::memcpy(static_cast<void*>(&words), static_cast<const void*>(&broken), sizeof words);
    words.type = 9;
    std::memcpy(static_cast<void*>(&broken), static_cast<const void*>(&words), sizeof words);
    ASSERT_EQ(broken.type(), 9);
    FTK_EXPECT_INTERNAL_ERROR(broken.name(), "Data corruption in the FPP subsystem.");
}

TEST(FppSymbol, FiftyOneCnamesOverwriteTheFirst) {
    // cname() hands out shared text. The first pointer keeps "1" through forty-nine further calls,
    // and the fiftieth further call reuses its buffer and overwrites it with "51".
    const char* first = integer(1).cname();
    for (int i = 2; i <= 50; ++i) {
        integer(i).cname();
        ASSERT_STREQ(first, "1") << "after call " << i;
    }
    const char* fifty_first = integer(51).cname();
    EXPECT_EQ(fifty_first, first);
    EXPECT_STREQ(first, "51");
}

// This memento holds a symbol-to-count map, the state that the tests save and restore.
typedef FPP_SIMPLE_MEMENTO<FPP_SYMBOL_INT_MAP> USAGE_MEMENTO;

// Records the calls a memento makes on its listeners.
class RECORDING_LISTENER : public FPP_MEMENTO_LISTENER {
public:
    RECORDING_LISTENER(const char* name, std::vector<std::string>* log) : m_name(name), m_log(log) {}
    // Only logs the change; the memento pointer is not needed for that.
    void memento_changing(FPP_MEMENTO* memento) override {
        (void)memento;
        m_log->push_back(m_name + " changing");
    }
    // Keeps both pointers and copies the saved map right away. Restore destroys the saved memento
    // once it returns, so only the pointer may be compared afterwards.
    void memento_restored(FPP_MEMENTO* memento, FPP_MEMENTO* saved) override {
        last_memento = memento;
        last_saved = saved;
        saved_value = static_cast<USAGE_MEMENTO*>(saved)->value();
        m_log->push_back(m_name + " restored");
    }
    FPP_MEMENTO* last_memento = nullptr;
    FPP_MEMENTO* last_saved = nullptr;
    FPP_SYMBOL_INT_MAP saved_value;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

// The memento templates are compiled both into the library's objects and into this
// test, so their allocations may count in either segment.
uint64_t live_mementos() {
    const MEM_MANAGER& manager = MEM_MANAGER::get_default_segment();
    return manager.live_objects("FTK") + manager.live_objects(MEM_SEGMENT_NAME);
}

TEST(FppSimpleMemento, CloneCopiesTheValueAndRestoreTellsListenersThenConsumesTheSaved) {
    FTK_TEST_CAPTURE capture;
    const FPP_SYMBOL p2 = integer(2), p3 = integer(3);
    USAGE_MEMENTO usage;
    std::vector<std::string> log;
    RECORDING_LISTENER first("first", &log), second("second", &log);
    usage.listen(&first);
    usage.listen(&second);
    usage.value()[p2] = 1;

    // clone copies the value but not the listeners.
    USAGE_MEMENTO* saved = dynamic_cast<USAGE_MEMENTO*>(usage.clone());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->value(), usage.value());
    EXPECT_TRUE(saved->listeners().empty());
    // The live memento changes after the clone so that the restore has something to undo.
    usage.value()[p3] = 4;
    usage.value().erase(p2);

    // Restoring destroys the saved clone, so one live memento fewer is counted afterwards.
    const uint64_t before = live_mementos();
    usage.restore(saved);
    EXPECT_EQ(live_mementos(), before - 1);
    // Listeners hear of the restore in the order they were added.
    EXPECT_EQ(log, (std::vector<std::string>{"first restored", "second restored"}));
    EXPECT_EQ(first.last_memento, &usage);
    EXPECT_EQ(first.last_saved, saved);
    EXPECT_EQ(first.saved_value.at(p2), 1);
    EXPECT_EQ(usage.value(), (FPP_SYMBOL_INT_MAP{{p2, 1}}));

    // Restoring a memento from itself keeps it.
    usage.restore(&usage);
    EXPECT_EQ(usage.value(), (FPP_SYMBOL_INT_MAP{{p2, 1}}));
}

TEST(FppSimpleMemento, RestoreFromAnotherClassIsAnInternalError) {
    FTK_TEST_CAPTURE capture;
    USAGE_MEMENTO usage;
    FPP_SIMPLE_MEMENTO<int> other(5);
    // restore casts its argument to its own memento class. A memento with a different value type,
    // or null, fails that cast check.
    FTK_EXPECT_INTERNAL_ERROR(usage.restore(&other), "b_cast");
    FTK_EXPECT_INTERNAL_ERROR(usage.restore(nullptr), "b_cast");
}

// A resource-like owner that tells the memento's listeners before each change.
void count_use(USAGE_MEMENTO& usage, FPP_SYMBOL value, int delta) {
    // A registered memento reports changes to the manager only through these calls, so they come
    // before the value moves.
    for (FPP_MEMENTO_LISTENER* listener : usage.listeners()) listener->memento_changing(&usage);
    // A count that comes back to zero is erased, so an emptied usage compares equal to an empty
    // map.
    if ((usage.value()[value] += delta) == 0) usage.value().erase(value);
}

// Two usage mementos registered with the manager.
class FppMementoManager : public ::testing::Test {
protected:
    FppMementoManager() {
        manager->register_memento(&a);
        manager->register_memento(&b);
    }
    ~FppMementoManager() override {
        // Unregisters in reverse order. Some tests have already unregistered a memento by this
        // point, so unregistering twice must be allowed.
        manager->unregister_memento(&b);
        manager->unregister_memento(&a);
    }

    FTK_TEST_CAPTURE capture;
    FPP_MEMENTO_MANAGER* manager = FPP_MEMENTO_MANAGER::get_instance();
    const FPP_SYMBOL p0 = integer(0), p1 = integer(1);
    USAGE_MEMENTO a, b;
};

TEST_F(FppMementoManager, RollbackToAMarkRestoresTheChangedState) {
    count_use(a, p0, 1);  // before any mark: nothing to keep

    // A mark opens a save point, and nothing has changed since it yet.
    const int mark = manager->mark();
    EXPECT_FALSE(manager->changed_since(mark));
    count_use(a, p1, 1);
    count_use(a, p1, 1);
    // This inner mark nests inside the outer one.
    const int inner = manager->mark();
    count_use(b, p0, 1);
    count_use(a, p0, -1);
    EXPECT_TRUE(manager->changed_since(mark));
    EXPECT_TRUE(manager->changed_since(inner));

    // Rolling back to the inner mark undoes only what came after it. b loses its use and a gets
    // back its p0 use, while the two uses of p1 made before the inner mark stay.
    manager->rollback(inner);
    EXPECT_EQ(a.value(), (FPP_SYMBOL_INT_MAP{{p0, 1}, {p1, 2}}));
    EXPECT_TRUE(b.value().empty());
    EXPECT_FALSE(manager->changed_since(inner));
    // The outer mark still sees the two p1 uses as changes.
    EXPECT_TRUE(manager->changed_since(mark));

    // Rolling back to the outer mark leaves only the use made before any mark.
    manager->rollback(mark);
    EXPECT_EQ(a.value(), (FPP_SYMBOL_INT_MAP{{p0, 1}}));
    EXPECT_FALSE(manager->changed_since(mark));

    // An unregistered memento is neither kept nor restored.
    manager->unregister_memento(&b);
    count_use(b, p1, 1);
    manager->rollback(mark);
    EXPECT_EQ(b.value(), (FPP_SYMBOL_INT_MAP{{p1, 1}}));
    // a is let go here too; the fixture's destructor then unregisters both of them again.
    manager->unregister_memento(&a);
}

// Committing the outermost mark lets go of everything saved; later marks save afresh.
TEST_F(FppMementoManager, CommittingTheOutermostMarkKeepsTheStateAndLaterMarksStartAfresh) {
    const int outer = manager->mark();
    count_use(a, p0, 1);
    manager->mark();
    count_use(a, p0, 1);
    count_use(b, p1, 1);
    // Committing the outer mark keeps the state as it is. The outer mark can no longer be rolled
    // back to.
    manager->commit(outer);
    FTK_EXPECT_INTERNAL_ERROR(manager->rollback(outer), "rollback to a mark in force");
    EXPECT_EQ(a.value(), (FPP_SYMBOL_INT_MAP{{p0, 2}}));

    // A mark taken after the commit starts with nothing changed.
    const int next = manager->mark();
    EXPECT_FALSE(manager->changed_since(next));
    count_use(a, p1, 1);
    const int inner = manager->mark();
    count_use(a, p1, 1);
    count_use(b, p0, 1);
    // Only the second p1 use and b's new p0 use are undone. b keeps the p1 use it had before the
    // commit.
    manager->rollback(inner);
    EXPECT_EQ(a.value(), (FPP_SYMBOL_INT_MAP{{p0, 2}, {p1, 1}}));
    EXPECT_EQ(b.value(), (FPP_SYMBOL_INT_MAP{{p1, 1}}));
    manager->rollback(next);
    EXPECT_EQ(a.value(), (FPP_SYMBOL_INT_MAP{{p0, 2}}));
    // A memento that goes while something of it is saved takes that with it.
    count_use(b, p0, 1);
    manager->unregister_memento(&b);
    manager->rollback(next);
    EXPECT_EQ(b.value(), (FPP_SYMBOL_INT_MAP{{p0, 1}, {p1, 1}}));
    manager->commit(next);
    manager->unregister_memento(&a);
}

}  // namespace

// Many mementos registered and let go in a mixed order: each answers for itself, and a
// rollback still restores those left.
TEST(FppMementoManagerRegistry, ManyMementosStayRegisteredUntilEachIsLetGo) {
    FTK_TEST_CAPTURE capture;
    FPP_MEMENTO_MANAGER* manager = FPP_MEMENTO_MANAGER::get_instance();
    const FPP_SYMBOL p0 = integer(0);
    std::vector<std::unique_ptr<USAGE_MEMENTO>> mementos;
    for (int i = 0; i < 3000; ++i) {
        mementos.push_back(std::make_unique<USAGE_MEMENTO>());
        manager->register_memento(mementos.back().get());
    }
    manager->register_memento(mementos[7].get());  // tracked once
    // gone picks every index with remainder 1 modulo 3, plus indices 1000 to 1499. The loop lets
    // them go from the highest index down.
    const auto gone = [](size_t i) { return i % 3 == 1 || (i >= 1000 && i < 1500); };
    for (size_t i = mementos.size(); i-- > 0;)
        if (gone(i)) manager->unregister_memento(mementos[i].get());
    // Each memento is registered exactly when gone says it was kept. Index 7 (7 mod 3 = 1) is let
    // go by one unregister even though it was registered twice.
    for (size_t i = 0; i < mementos.size(); ++i) ASSERT_EQ(manager->is_registered(mementos[i].get()), !gone(i)) << i;

    const int mark = manager->mark();
    // Every hundredth memento gets one use. After the rollback the registered ones are empty,
    // while one that was let go, such as 100 (100 mod 3 = 1), keeps its use.
    for (size_t i = 0; i < mementos.size(); i += 100) count_use(*mementos[i], p0, 1);
    manager->rollback(mark);
    // Commit closes the mark after the rollback, leaving no mark open.
    manager->commit(mark);
    for (size_t i = 0; i < mementos.size(); i += 100) EXPECT_EQ(mementos[i]->value().empty(), !gone(i)) << i;

    for (size_t i = 0; i < mementos.size(); ++i)
        if (!gone(i)) manager->unregister_memento(mementos[i].get());
    for (const auto& memento : mementos) ASSERT_FALSE(manager->is_registered(memento.get()));
}

// A memento let go while something of it is saved, and another made at once at the same
// address (the pool hands the freed block out again): the new one starts untracked, is
// tracked afresh once registered, and gets nothing of the old one's saved state.
TEST(FppMementoManagerRegistry, AMementoMadeWhereAnotherWentIsTrackedAfresh) {
    FTK_TEST_CAPTURE capture;
    // Pooling is switched on so that the freed block is handed out again. The old setting is put
    // back at the end.
    const bool pooling = MEM_MANAGER::set_small_block_pooling(true);
    FPP_MEMENTO_MANAGER* manager = FPP_MEMENTO_MANAGER::get_instance();
    const FPP_SYMBOL p0 = integer(0), p1 = integer(1);
    USAGE_MEMENTO keep;
    manager->register_memento(&keep);
    const int mark = manager->mark();
    for (int round = 0; round < 3; ++round) {
        auto gone = std::make_unique<USAGE_MEMENTO>();
        manager->register_memento(gone.get());
        // gone and keep both change after the mark. gone is then let go while its saved state is
        // still held.
        count_use(*gone, p0, 1);
        count_use(keep, p0, 1);
        const FPP_MEMENTO* old_address = gone.get();
        manager->unregister_memento(gone.get());
        gone.reset();
        EXPECT_FALSE(manager->is_registered(old_address));

        auto made = std::make_unique<USAGE_MEMENTO>();
        EXPECT_EQ(made.get(), old_address) << "the case needs the freed block again";
        // The new object at the old address starts untracked, and its clone is not tracked either.
        EXPECT_FALSE(manager->is_registered(made.get()));
        std::unique_ptr<FPP_MEMENTO> copy(made->clone());
        manager->register_memento(made.get());
        EXPECT_TRUE(manager->is_registered(made.get()));
        // is_registered goes by address, so once the new object is registered the old address
        // answers true.
        EXPECT_TRUE(manager->is_registered(old_address));
        EXPECT_FALSE(manager->is_registered(copy.get()));
        count_use(*made, p1, 2);
        EXPECT_TRUE(manager->changed_since(mark));
        // Rollback brings made and keep back to empty. made was registered after the mark and gets
        // none of gone's saved use.
        manager->rollback(mark);
        EXPECT_TRUE(made->value().empty()) << round;
        EXPECT_TRUE(keep.value().empty()) << round;
        manager->unregister_memento(made.get());
        EXPECT_FALSE(manager->is_registered(made.get()));
    }
    manager->commit(mark);
    manager->unregister_memento(&keep);
    EXPECT_FALSE(manager->is_registered(&keep));
    MEM_MANAGER::set_small_block_pooling(pooling);
}
