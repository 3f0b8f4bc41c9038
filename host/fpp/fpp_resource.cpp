/*
 * Implements the host's resource kinds behind FPP_RESOURCE. The public satisfies, use and unuse in
 * FPP_HOST_RESOURCE check the requirement's name, then defer to each kind's check, take and
 * give_back. Every kind keeps its usage in FPP_TRACKED_VALUE members, read with get() and changed
 * with modify(). FPP_SUM_RESOURCE splits an amount across its part resources through their use and
 * unuse and records each split. FPP_SUM_CONSTANT_RESOURCE only reads what its parts have left and
 * takes nothing. fresh_values_alike tells callers whether values a resource has never seen would
 * all be checked the same way.
 */
#include "host/fpp/fpp_resource.h"

#include <algorithm>
#include <climits>
#include <ostream>

#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_symbol.h"

namespace {

// The integer a range option reads from a value: an integer symbol, or a text symbol
// that carries an integer (a merge group "7" carries 7).
bool fpp_integer_of(FPP_SYMBOL value, int64_t* integer) {
    // Any other symbol type is rejected, so in_range is false for it.
    if (value.type() != FPP_SYMBOL::TYPE_INTEGER && value.type() != FPP_SYMBOL::TYPE_TEXT) return false;
    *integer = value.value().i;
    return true;
}

void fpp_write_owner(std::ostream& out, FPP_RESOURCE* resource) {
    FPP_LOCATION* owner = resource->owner();
    // A part without an owner is printed with location id -1.
    out << "    part " << fpp_symbol_text(resource->name()) << " of location " << (owner ? owner->id() : -1) << "\n";
}

}  // namespace

const std::vector<FPP_RESOURCE*>& FPP_HOST_RESOURCE::parts() const {
    // One shared static empty vector, so the returned reference stays valid for every caller.
    static const std::vector<FPP_RESOURCE*> s_none;
    return s_none;
}

FPP_SYMBOL FPP_HOST_RESOURCE::value(int index) {
    // An out-of-range index is reported before the read.
    if (index < 0 || static_cast<size_t>(index) >= m_values.size())
        MSG_INTERNAL_ERROR::report("index < values().size()", "FPP", __FILE__, __LINE__);
    return m_values[static_cast<size_t>(index)];
}

bool FPP_HOST_RESOURCE::has_value(FPP_SYMBOL value) {
    for (const FPP_SYMBOL& own : m_values)
        if (own == value) return true;
    return false;
}

bool FPP_HOST_RESOURCE::fresh_values_alike(std::vector<std::pair<int64_t, int64_t>>& ranges,
                                           std::vector<int64_t>& held) {
    (void)ranges;
    // has_value and check read the listed values alone unless a class says otherwise.
    if (!lists_values()) return false;
    // Each listed value goes to held as its integer member; an unlisted value is not offered, so
    // check answers every one of them alike.
    for (const FPP_SYMBOL& value : m_values) held.push_back(value.value().i);
    return true;
}

bool FPP_HOST_RESOURCE::satisfies(const FPP_REQUIREMENT& requirement, int* cost, int* status) {
    // A requirement of another name is CODE_NOT_OFFERED without calling check, so no kind's check
    // ever sees a foreign name.
    const int code = requirement.name() == m_name ? check(requirement) : FPP_REQUIREMENT::CODE_NOT_OFFERED;
    if (status) *status = code;
    if (code != FPP_REQUIREMENT::CODE_SATISFIED) return false;
    // The cost is written only on success; range options return their own m_cost here.
    if (cost) *cost = this->cost();
    return true;
}

void FPP_HOST_RESOURCE::use(const FPP_REQUIREMENT& requirement) {
    // Taking without a passing check could overdraw a count or mix values, so callers must
    // establish satisfies first to avoid the report.
    if (!satisfies(requirement, nullptr, nullptr))
        MSG_INTERNAL_ERROR::report("satisfies(requirement)", "FPP", __FILE__, __LINE__);
    take(requirement);
}

void FPP_HOST_RESOURCE::unuse(const FPP_REQUIREMENT& requirement) {
    // Only the name is checked here; each give_back checks that the requirement was actually in
    // use.
    if (requirement.name() != m_name) MSG_INTERNAL_ERROR::report("requirement.name() == name()", "FPP", __FILE__, __LINE__);
    give_back(requirement);
}

FPP_CONSUMABLE_RESOURCE::FPP_CONSUMABLE_RESOURCE(FPP_SYMBOL name, FPP_SYMBOL value, int count, int capacity)
    : FPP_HOST_RESOURCE(name, std::vector<FPP_SYMBOL>(1, value)), m_count(count), m_capacity(capacity) {}

int FPP_CONSUMABLE_RESOURCE::get_remaining(FPP_SYMBOL value) {
    const USAGE& usage = m_usage.get();
    // The single value is m_values.front(). Reaching capacity in users makes the remaining amount
    // 0 even with count left: count 4, capacity 2 and two users of amount 1 leave used 2, yet
    // remaining is 0, not 2.
    if (value != m_values.front() || usage.users >= m_capacity) return 0;
    return m_count - usage.used;
}

int FPP_CONSUMABLE_RESOURCE::check(const FPP_REQUIREMENT& requirement) {
    if (requirement.value() != m_values.front()) return FPP_REQUIREMENT::CODE_NOT_OFFERED;
    // With count 4 and used 2, a requirement of amount 3 is EXHAUSTED.
    if (get_remaining(requirement.value()) < requirement.amount()) return FPP_REQUIREMENT::CODE_EXHAUSTED;
    return FPP_REQUIREMENT::CODE_SATISFIED;
}

void FPP_CONSUMABLE_RESOURCE::take(const FPP_REQUIREMENT& requirement) {
    USAGE& usage = m_usage.modify();
    // Both the amount and the user count grow, and give_back must undo both.
    usage.used += requirement.amount();
    ++usage.users;
}

void FPP_CONSUMABLE_RESOURCE::give_back(const FPP_REQUIREMENT& requirement) {
    const USAGE& usage = m_usage.get();
    // Giving back with no user, or more than is used, is reported before anything is changed.
    if (usage.users == 0 || usage.used < requirement.amount())
        MSG_INTERNAL_ERROR::report("unuse of a requirement in use", "FPP", __FILE__, __LINE__);
    USAGE& changed = m_usage.modify();
    changed.used -= requirement.amount();
    --changed.users;
}

void FPP_CONSUMABLE_RESOURCE::write(std::ostream& out) {
    out << "consumable " << fpp_symbol_text(m_values.front()) << " count " << m_count << " capacity " << m_capacity
        << " used " << m_usage.get().used << " by " << m_usage.get().users << "\nend_resource\n";
}

FPP_CONSTANT_RESOURCE::FPP_CONSTANT_RESOURCE(FPP_SYMBOL name, const std::vector<FPP_SYMBOL>& values, int count)
    : FPP_HOST_RESOURCE(name, values), m_count(count) {}

int FPP_CONSTANT_RESOURCE::get_remaining(FPP_SYMBOL value) {
    const std::map<FPP_SYMBOL, int>& users = m_users.get();
    // Every requirement of the one value in use gets the whole count; every other value gets 0.
    // Because check lets take add a key only when the map is empty or holds that key, the map
    // holds at most one key, and begin() is that key.
    if (!has_value(value) || (!users.empty() && users.begin()->first != value)) return 0;
    return m_count;
}

int FPP_CONSTANT_RESOURCE::check(const FPP_REQUIREMENT& requirement) {
    if (!has_value(requirement.value())) return FPP_REQUIREMENT::CODE_NOT_OFFERED;
    const std::map<FPP_SYMBOL, int>& users = m_users.get();
    // A second value is a conflict, not exhaustion; the amount is never compared with the count.
    if (!users.empty() && users.begin()->first != requirement.value()) return FPP_REQUIREMENT::CODE_VALUE_CONFLICT;
    return FPP_REQUIREMENT::CODE_SATISFIED;
}

void FPP_CONSTANT_RESOURCE::take(const FPP_REQUIREMENT& requirement) {
    // operator[] starts a new value's counter at 0.
    ++m_users.modify()[requirement.value()];
}

void FPP_CONSTANT_RESOURCE::give_back(const FPP_REQUIREMENT& requirement) {
    if (m_users.get().count(requirement.value()) == 0)
        MSG_INTERNAL_ERROR::report("unuse of a requirement in use", "FPP", __FILE__, __LINE__);
    std::map<FPP_SYMBOL, int>& users = m_users.modify();
    // Erasing at zero empties the map once nothing is in use, which frees the resource for another
    // value.
    if (--users[requirement.value()] == 0) users.erase(requirement.value());
}

void FPP_CONSTANT_RESOURCE::write(std::ostream& out) {
    out << "constant count " << m_count << " values";
    for (const FPP_SYMBOL& value : m_values) out << " " << fpp_symbol_text(value);
    for (const std::pair<const FPP_SYMBOL, int>& used : m_users.get())
        out << " used " << fpp_symbol_text(used.first) << " by " << used.second;
    out << "\nend_resource\n";
}

FPP_SUM_RESOURCE::FPP_SUM_RESOURCE(const std::vector<FPP_RESOURCE*>& resources, FPP_SYMBOL value)
    : FPP_HOST_RESOURCE(resources.empty() || resources.front() == nullptr ? FPP_NULL : resources.front()->name(),
                        std::vector<FPP_SYMBOL>(1, value)),
      m_parts(resources) {
    if (resources.empty()) MSG_INTERNAL_ERROR::report("!resources.empty()", "FPP", __FILE__, __LINE__);
    // Every part must share the name, because take forwards requirements under m_name to each
    // part.
    for (FPP_RESOURCE* part : resources)
        if (part == nullptr || part->name() != m_name)
            MSG_INTERNAL_ERROR::report("every summed resource has the first one's name", "FPP", __FILE__, __LINE__);
}

bool FPP_SUM_RESOURCE::has_value(FPP_SYMBOL value) {
    // front() is the value given to the constructor; only FPP_NULL makes the sum consult its
    // parts.
    if (m_values.front() != FPP_NULL) return value == m_values.front();
    for (FPP_RESOURCE* part : m_parts)
        if (part->has_value(value)) return true;
    return false;
}

namespace {

// A sum answers from its parts' has_value and get_remaining alone.
bool fpp_parts_alike(const std::vector<FPP_RESOURCE*>& parts, std::vector<std::pair<int64_t, int64_t>>& ranges,
                     std::vector<int64_t>& held) {
    // A part that is not a host resource, or that answers false, makes the whole answer false;
    // ranges and held collect from every part visited up to then.
    for (FPP_RESOURCE* part : parts) {
        FPP_HOST_RESOURCE* host = dynamic_cast<FPP_HOST_RESOURCE*>(part);
        if (host == nullptr || !host->fresh_values_alike(ranges, held)) return false;
    }
    return true;
}

}  // namespace

bool FPP_SUM_RESOURCE::fresh_values_alike(std::vector<std::pair<int64_t, int64_t>>& ranges,
                                          std::vector<int64_t>& held) {
    // A sum with its own value behaves like any listing resource; a null-valued sum answers only
    // as its parts all do.
    if (lists_values()) return FPP_HOST_RESOURCE::fresh_values_alike(ranges, held);
    return fpp_parts_alike(m_parts, ranges, held);
}

int FPP_SUM_RESOURCE::get_remaining(FPP_SYMBOL value) {
    if (!has_value(value)) return 0;
    // Parts without a limit report INT_MAX.
    int64_t total = 0;
    // Summing in 64 bits keeps unlimited parts from overflowing, and the cap restores an int: two
    // unlimited parts give 2 * INT_MAX, returned as INT_MAX.
    for (FPP_RESOURCE* part : m_parts) total += part->get_remaining(value);
    return static_cast<int>(std::min<int64_t>(total, INT_MAX));
}

int FPP_SUM_RESOURCE::check(const FPP_REQUIREMENT& requirement) {
    if (!has_value(requirement.value())) return FPP_REQUIREMENT::CODE_NOT_OFFERED;
    if (get_remaining(requirement.value()) < requirement.amount()) return FPP_REQUIREMENT::CODE_EXHAUSTED;
    return FPP_REQUIREMENT::CODE_SATISFIED;
}

void FPP_SUM_RESOURCE::take(const FPP_REQUIREMENT& requirement) {
    // Parts are drawn in order, each giving at most what it has left: parts with 2 and 5 left and
    // amount 4 give taken {2, 2}.
    std::vector<int> taken(m_parts.size(), 0);
    int left = requirement.amount();
    for (size_t i = 0; i < m_parts.size() && left > 0; ++i) {
        const int amount = std::min(left, m_parts[i]->get_remaining(requirement.value()));
        if (amount <= 0) continue;
        m_parts[i]->use(FPP_REQUIREMENT(m_name, requirement.value(), amount, requirement.kind()));
        taken[i] = amount;
        left -= amount;
    }
    // The split is recorded so give_back can return exactly what each part gave, even after the
    // parts' remaining amounts have changed.
    m_takes.modify().push_back(taken);
}

void FPP_SUM_RESOURCE::give_back(const FPP_REQUIREMENT& requirement) {
    const std::vector<std::vector<int>>& takes = m_takes.get();
    // Searches newest first for a recorded split whose total equals the amount; when several uses
    // have the same total, the most recent one is undone.
    for (size_t k = takes.size(); k-- > 0;) {
        int total = 0;
        for (int amount : takes[k]) total += amount;
        if (total != requirement.amount()) continue;
        const std::vector<int> taken = takes[k];
        // Parts are given back in the reverse of the order they were taken.
        for (size_t i = m_parts.size(); i-- > 0;)
            if (taken[i] > 0) m_parts[i]->unuse(FPP_REQUIREMENT(m_name, requirement.value(), taken[i], requirement.kind()));
        std::vector<std::vector<int>>& changed = m_takes.modify();
        changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(k));
        return;
    }
    // No recorded split adds up to the amount, so the requirement was not in use here.
    MSG_INTERNAL_ERROR::report("unuse of a requirement in use", "FPP", __FILE__, __LINE__);
}

void FPP_SUM_RESOURCE::write(std::ostream& out) {
    out << "sum " << fpp_symbol_text(m_values.front()) << " remaining " << get_remaining(m_values.front()) << "\n";
    for (FPP_RESOURCE* part : m_parts) fpp_write_owner(out, part);
    out << "end_resource\n";
}

FPP_SUM_CONSTANT_RESOURCE::FPP_SUM_CONSTANT_RESOURCE(const std::vector<FPP_RESOURCE*>& resources, FPP_SYMBOL name)
    : FPP_HOST_RESOURCE(name, std::vector<FPP_SYMBOL>()), m_parts(resources) {
    for (FPP_RESOURCE* part : resources) {
        if (part == nullptr) MSG_INTERNAL_ERROR::report("summed resource != NULL", "FPP", __FILE__, __LINE__);
        // Gathers the union of the parts' values without duplicates. The base has_value is named
        // explicitly because this class's override asks the parts, not m_values.
        for (const FPP_SYMBOL& value : part->values())
            if (!FPP_HOST_RESOURCE::has_value(value)) m_values.push_back(value);
    }
}

bool FPP_SUM_CONSTANT_RESOURCE::has_value(FPP_SYMBOL value) {
    for (FPP_RESOURCE* part : m_parts)
        if (part->has_value(value)) return true;
    return false;
}

bool FPP_SUM_CONSTANT_RESOURCE::fresh_values_alike(std::vector<std::pair<int64_t, int64_t>>& ranges,
                                                   std::vector<int64_t>& held) {
    // Always defers to the parts; m_values is only a union gathered at construction and is not
    // what check reads.
    return fpp_parts_alike(m_parts, ranges, held);
}

int FPP_SUM_CONSTANT_RESOURCE::get_remaining(FPP_SYMBOL value) {
    // As for a sum: parts without a limit report INT_MAX.
    int64_t total = 0;
    // Capped as for a sum. Since take and give_back do nothing, placing against this resource
    // never lowers what it reports; only the parts' own use does.
    for (FPP_RESOURCE* part : m_parts) total += part->get_remaining(value);
    return static_cast<int>(std::min<int64_t>(total, INT_MAX));
}

int FPP_SUM_CONSTANT_RESOURCE::check(const FPP_REQUIREMENT& requirement) {
    if (!has_value(requirement.value())) return FPP_REQUIREMENT::CODE_NOT_OFFERED;
    if (get_remaining(requirement.value()) < requirement.amount()) return FPP_REQUIREMENT::CODE_EXHAUSTED;
    return FPP_REQUIREMENT::CODE_SATISFIED;
}

void FPP_SUM_CONSTANT_RESOURCE::write(std::ostream& out) {
    out << "sum_constant values";
    for (const FPP_SYMBOL& value : m_values)
        out << " " << fpp_symbol_text(value) << " remaining " << get_remaining(value);
    out << "\n";
    for (FPP_RESOURCE* part : m_parts) fpp_write_owner(out, part);
    out << "end_resource\n";
}

FPP_RANGE_OPTION_RESOURCE::FPP_RANGE_OPTION_RESOURCE(FPP_SYMBOL name, int low, int high, int cost, int max_values)
    : FPP_HOST_RESOURCE(name, std::vector<FPP_SYMBOL>()),
      m_low(low),
      m_high(high),
      m_cost(cost),
      m_max_values(max_values) {}

FPP_SYMBOL FPP_RANGE_OPTION_RESOURCE::value(int index) {
    // The index counts from m_low, compared in 64 bits so a range spanning every int does not
    // overflow: low 3 and high 7 accept indexes 0 to 4, and index 2 gives 5.
    if (index < 0 || static_cast<int64_t>(index) > static_cast<int64_t>(m_high) - m_low)
        MSG_INTERNAL_ERROR::report("index within the range", "FPP", __FILE__, __LINE__);
    return FPP_SYMBOL(static_cast<FPP_SYMBOL::value_type_t>(m_low) + index);
}

bool FPP_RANGE_OPTION_RESOURCE::in_range(FPP_SYMBOL value, int64_t low, int64_t high) {
    int64_t integer = 0;
    return fpp_integer_of(value, &integer) && integer >= low && integer <= high;
}

bool FPP_RANGE_OPTION_RESOURCE::has_value(FPP_SYMBOL value) {
    return in_range(value, m_low, m_high);
}

bool FPP_RANGE_OPTION_RESOURCE::fresh_values_alike(std::vector<std::pair<int64_t, int64_t>>& ranges,
                                                   std::vector<int64_t>& held) {
    // Adds its whole range and, as held, the integers in use now; any other value in the range
    // meets the same check, conflicting only when all value slots are taken.
    ranges.emplace_back(m_low, m_high);
    for (const std::pair<const int64_t, int>& used : m_users.get()) held.push_back(used.first);
    return true;
}

int FPP_RANGE_OPTION_RESOURCE::get_remaining(FPP_SYMBOL value) {
    // A value is either unlimited or unavailable. Amount 1 and kind 0 only fill the requirement,
    // since check reads just its value.
    return check(FPP_REQUIREMENT(m_name, value, 1, 0)) == FPP_REQUIREMENT::CODE_SATISFIED ? INT_MAX : 0;
}

int FPP_RANGE_OPTION_RESOURCE::check(const FPP_REQUIREMENT& requirement) {
    if (!has_value(requirement.value())) return FPP_REQUIREMENT::CODE_NOT_OFFERED;
    const std::map<int64_t, int>& users = m_users.get();
    // A value already in use always fits; a new one fits only while fewer than m_max_values values
    // are in use. With max 2 and 4 and 6 in use, 5 conflicts but 4 fits.
    if (users.count(requirement.value().value().i) == 0 && static_cast<int>(users.size()) >= m_max_values)
        return FPP_REQUIREMENT::CODE_VALUE_CONFLICT;
    return FPP_REQUIREMENT::CODE_SATISFIED;
}

void FPP_RANGE_OPTION_RESOURCE::take(const FPP_REQUIREMENT& requirement) {
    // Keyed by the integer member, so a text carrying 7 and the integer 7 share one counter.
    ++m_users.modify()[requirement.value().value().i];
}

void FPP_RANGE_OPTION_RESOURCE::give_back(const FPP_REQUIREMENT& requirement) {
    const int64_t value = requirement.value().value().i;
    if (!has_value(requirement.value()) || m_users.get().count(value) == 0)
        MSG_INTERNAL_ERROR::report("unuse of a requirement in use", "FPP", __FILE__, __LINE__);
    std::map<int64_t, int>& users = m_users.modify();
    // Erasing at zero frees a slot counted against m_max_values.
    if (--users[value] == 0) users.erase(value);
}

void FPP_RANGE_OPTION_RESOURCE::write(std::ostream& out) {
    out << "range_option " << m_low << " " << m_high << " cost " << m_cost << " values " << m_max_values;
    for (const std::pair<const int64_t, int>& used : m_users.get()) out << " used " << used.first << " by " << used.second;
    out << "\nend_resource\n";
}

FPP_CELL_RESOURCE::FPP_CELL_RESOURCE(FPP_SYMBOL name) : FPP_HOST_RESOURCE(name, std::vector<FPP_SYMBOL>()) {}

int FPP_CELL_RESOURCE::get_remaining(FPP_SYMBOL value) {
    // Same scheme as range options: INT_MAX for a value check allows, 0 otherwise.
    return check(FPP_REQUIREMENT(m_name, value, 1, 0)) == FPP_REQUIREMENT::CODE_SATISFIED ? INT_MAX : 0;
}

bool FPP_CELL_RESOURCE::fresh_values_alike(std::vector<std::pair<int64_t, int64_t>>& ranges,
                                           std::vector<int64_t>& held) {
    (void)ranges;
    // Only the value held now goes to held; every other non-null value conflicts while it is held
    // and fits when the cell is free.
    if (m_usage.get().users > 0) held.push_back(m_usage.get().value.value().i);
    return true;
}

int FPP_CELL_RESOURCE::check(const FPP_REQUIREMENT& requirement) {
    if (!has_value(requirement.value())) return FPP_REQUIREMENT::CODE_NOT_OFFERED;
    const USAGE& usage = m_usage.get();
    // Any number of users may share one value; a different value must wait until all of them are
    // given back.
    if (usage.users > 0 && usage.value != requirement.value()) return FPP_REQUIREMENT::CODE_VALUE_CONFLICT;
    return FPP_REQUIREMENT::CODE_SATISFIED;
}

void FPP_CELL_RESOURCE::take(const FPP_REQUIREMENT& requirement) {
    USAGE& usage = m_usage.modify();
    usage.value = requirement.value();
    ++usage.users;
}

void FPP_CELL_RESOURCE::give_back(const FPP_REQUIREMENT& requirement) {
    const USAGE& usage = m_usage.get();
    if (usage.users == 0 || usage.value != requirement.value())
        MSG_INTERNAL_ERROR::report("unuse of a requirement in use", "FPP", __FILE__, __LINE__);
    USAGE& changed = m_usage.modify();
    // The last give_back clears the value so the next take may choose any value.
    if (--changed.users == 0) changed.value = FPP_NULL;
}

void FPP_CELL_RESOURCE::write(std::ostream& out) {
    out << "cell used " << fpp_symbol_text(m_usage.get().value) << " by " << m_usage.get().users << "\nend_resource\n";
}

// Each factory allocates a new resource and hands the pointer to the caller.
FPP_RESOURCE* FPP_RESOURCE::create_consumable(FPP_SYMBOL name, FPP_SYMBOL value, int count, int capacity) {
    return new FPP_CONSUMABLE_RESOURCE(name, value, count, capacity);
}

FPP_RESOURCE* FPP_RESOURCE::create_constant(FPP_SYMBOL name, FPP_SYMBOL value, int count) {
    return new FPP_CONSTANT_RESOURCE(name, std::vector<FPP_SYMBOL>(1, value), count);
}

FPP_RESOURCE* FPP_RESOURCE::create_constant(FPP_SYMBOL name, const std::vector<FPP_SYMBOL>& values, int count) {
    return new FPP_CONSTANT_RESOURCE(name, values, count);
}

// An empty list, a null part or a part with another name is reported by the constructor.
FPP_RESOURCE* FPP_RESOURCE::create_sum(const std::vector<FPP_RESOURCE*>& resources, FPP_SYMBOL value) {
    return new FPP_SUM_RESOURCE(resources, value);
}

// The name is passed in rather than read from a part, and the parts' names are not compared with
// it.
FPP_RESOURCE* FPP_RESOURCE::create_sum_constant(const std::vector<FPP_RESOURCE*>& resources, FPP_SYMBOL name) {
    return new FPP_SUM_CONSTANT_RESOURCE(resources, name);
}

FPP_RESOURCE* FPP_RESOURCE::create_range_option(FPP_SYMBOL name, int low, int high, int cost, int max_values) {
    return new FPP_RANGE_OPTION_RESOURCE(name, low, high, cost, max_values);
}

FPP_RESOURCE* FPP_RESOURCE::create_cell(FPP_SYMBOL name) {
    return new FPP_CELL_RESOURCE(name);
}
