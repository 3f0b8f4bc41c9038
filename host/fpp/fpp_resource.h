// The host's kinds of location resources, made by the FPP_RESOURCE factories. Their
// usage is checkpointed by the memento manager, so a rolled-back placement gives back
// what it used.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "fitter/h/fpp_module_export.h"
#include "host/fpp/fpp_tracked_value.h"

// What every host resource has: owner, name and the values it lists.
class FPP_HOST_RESOURCE : public FPP_RESOURCE {
public:
    MEM_CLASS_NEW_DELETE(FPP_HOST_RESOURCE)

    void set_owner(FPP_LOCATION* owner) override { m_owner = owner; }
    FPP_SYMBOL name() override { return m_name; }
    const std::vector<FPP_SYMBOL>& values() override { return m_values; }
    FPP_SYMBOL value(int index) override;
    bool has_value(FPP_SYMBOL value) override;
    FPP_LOCATION* owner() override { return m_owner; }
    bool satisfies(const FPP_REQUIREMENT& requirement, int* cost, int* status) override;
    void use(const FPP_REQUIREMENT& requirement) override;
    void unuse(const FPP_REQUIREMENT& requirement) override;
    // The text is for people; the host never reads a device back.
    void read(std::istream& in) override { (void)in; }
    // The resources a sum draws on; none for the others.
    virtual const std::vector<FPP_RESOURCE*>& parts() const;
    // Whether it hands out nothing of its own and only reads what its parts have left.
    virtual bool reads_parts() const { return false; }
    // Whether has_value is true of the listed values() alone.
    virtual bool lists_values() const { return true; }
    // Whether check() answers alike, as things stand, any two values that it (or a part it
    // draws on) neither lists nor holds and that are alike for every range it adds to
    // `ranges` (in_range of each) and for being null; `held` gets the integers of the
    // values it lists or holds now.
    virtual bool fresh_values_alike(std::vector<std::pair<int64_t, int64_t>>& ranges, std::vector<int64_t>& held);

protected:
    FPP_HOST_RESOURCE(FPP_SYMBOL name, const std::vector<FPP_SYMBOL>& values)
        : m_owner(nullptr), m_name(name), m_values(values) {}

    // The status of `requirement` against this resource now; CODE_SATISFIED when it fits.
    virtual int check(const FPP_REQUIREMENT& requirement) = 0;
    virtual void take(const FPP_REQUIREMENT& requirement) = 0;
    virtual void give_back(const FPP_REQUIREMENT& requirement) = 0;

    FPP_LOCATION* m_owner;
    FPP_SYMBOL m_name;
    std::vector<FPP_SYMBOL> m_values;

private:
    friend class FPP_DEVICE;
    // Where the device that lists this resource's sharers keeps the list (the device's
    // serial and the index), so that it need not hash the resource.
    uint64_t m_sharers_device = 0;
    int m_sharers_index = -1;
};

class FPP_CONSUMABLE_RESOURCE : public FPP_HOST_RESOURCE {
public:
    MEM_CLASS_NEW_DELETE(FPP_CONSUMABLE_RESOURCE)
    FPP_CONSUMABLE_RESOURCE(FPP_SYMBOL name, FPP_SYMBOL value, int count, int capacity);
    int get_remaining(FPP_SYMBOL value) override;
    void write(std::ostream& out) override;

protected:
    int check(const FPP_REQUIREMENT& requirement) override;
    void take(const FPP_REQUIREMENT& requirement) override;
    void give_back(const FPP_REQUIREMENT& requirement) override;

private:
    struct USAGE {
        int used = 0;
        int users = 0;
    };
    int m_count;
    int m_capacity;
    FPP_TRACKED_VALUE<USAGE> m_usage;
};

class FPP_CONSTANT_RESOURCE : public FPP_HOST_RESOURCE {
public:
    MEM_CLASS_NEW_DELETE(FPP_CONSTANT_RESOURCE)
    FPP_CONSTANT_RESOURCE(FPP_SYMBOL name, const std::vector<FPP_SYMBOL>& values, int count);
    int get_remaining(FPP_SYMBOL value) override;
    void write(std::ostream& out) override;

protected:
    int check(const FPP_REQUIREMENT& requirement) override;
    void take(const FPP_REQUIREMENT& requirement) override;
    void give_back(const FPP_REQUIREMENT& requirement) override;

private:
    int m_count;
    // Requirements placed per value; at most one value at a time.
    FPP_TRACKED_VALUE<std::map<FPP_SYMBOL, int>> m_users;
};

class FPP_SUM_RESOURCE : public FPP_HOST_RESOURCE {
public:
    MEM_CLASS_NEW_DELETE(FPP_SUM_RESOURCE)
    // A sum made with the NULL value answers for every value of its parts; one made
    // with another value only for that value.
    FPP_SUM_RESOURCE(const std::vector<FPP_RESOURCE*>& resources, FPP_SYMBOL value);
    bool has_value(FPP_SYMBOL value) override;
    bool lists_values() const override { return m_values.front() != FPP_NULL; }
    int get_remaining(FPP_SYMBOL value) override;
    const std::vector<FPP_RESOURCE*>& parts() const override { return m_parts; }
    bool fresh_values_alike(std::vector<std::pair<int64_t, int64_t>>& ranges, std::vector<int64_t>& held) override;
    void write(std::ostream& out) override;

protected:
    int check(const FPP_REQUIREMENT& requirement) override;
    void take(const FPP_REQUIREMENT& requirement) override;
    void give_back(const FPP_REQUIREMENT& requirement) override;

private:
    std::vector<FPP_RESOURCE*> m_parts;
    // Per use, in the order taken: the amount taken from each part.
    FPP_TRACKED_VALUE<std::vector<std::vector<int>>> m_takes;
};

class FPP_SUM_CONSTANT_RESOURCE : public FPP_HOST_RESOURCE {
public:
    MEM_CLASS_NEW_DELETE(FPP_SUM_CONSTANT_RESOURCE)
    FPP_SUM_CONSTANT_RESOURCE(const std::vector<FPP_RESOURCE*>& resources, FPP_SYMBOL name);
    bool has_value(FPP_SYMBOL value) override;
    const std::vector<FPP_RESOURCE*>& parts() const override { return m_parts; }
    bool reads_parts() const override { return true; }
    int get_remaining(FPP_SYMBOL value) override;
    bool fresh_values_alike(std::vector<std::pair<int64_t, int64_t>>& ranges, std::vector<int64_t>& held) override;
    void write(std::ostream& out) override;

protected:
    int check(const FPP_REQUIREMENT& requirement) override;
    void take(const FPP_REQUIREMENT& requirement) override { (void)requirement; }
    void give_back(const FPP_REQUIREMENT& requirement) override { (void)requirement; }

private:
    std::vector<FPP_RESOURCE*> m_parts;
};

class FPP_RANGE_OPTION_RESOURCE : public FPP_HOST_RESOURCE {
public:
    MEM_CLASS_NEW_DELETE(FPP_RANGE_OPTION_RESOURCE)
    FPP_RANGE_OPTION_RESOURCE(FPP_SYMBOL name, int low, int high, int cost, int max_values);
    FPP_SYMBOL value(int index) override;
    bool has_value(FPP_SYMBOL value) override;
    bool lists_values() const override { return false; }
    int cost() override { return m_cost; }
    int get_remaining(FPP_SYMBOL value) override;
    bool fresh_values_alike(std::vector<std::pair<int64_t, int64_t>>& ranges, std::vector<int64_t>& held) override;
    // Whether the value is an integer (or a text carrying one) within [low, high].
    static bool in_range(FPP_SYMBOL value, int64_t low, int64_t high);
    void write(std::ostream& out) override;

protected:
    int check(const FPP_REQUIREMENT& requirement) override;
    void take(const FPP_REQUIREMENT& requirement) override;
    void give_back(const FPP_REQUIREMENT& requirement) override;

private:
    int m_low;
    int m_high;
    int m_cost;
    int m_max_values;
    FPP_TRACKED_VALUE<std::map<int64_t, int>> m_users;
};

class FPP_CELL_RESOURCE : public FPP_HOST_RESOURCE {
public:
    MEM_CLASS_NEW_DELETE(FPP_CELL_RESOURCE)
    explicit FPP_CELL_RESOURCE(FPP_SYMBOL name);
    bool has_value(FPP_SYMBOL value) override { return !value.is_null(); }
    bool lists_values() const override { return false; }
    int get_remaining(FPP_SYMBOL value) override;
    bool fresh_values_alike(std::vector<std::pair<int64_t, int64_t>>& ranges, std::vector<int64_t>& held) override;
    void write(std::ostream& out) override;

protected:
    int check(const FPP_REQUIREMENT& requirement) override;
    void take(const FPP_REQUIREMENT& requirement) override;
    void give_back(const FPP_REQUIREMENT& requirement) override;

private:
    struct USAGE {
        FPP_SYMBOL value;
        int users = 0;
    };
    FPP_TRACKED_VALUE<USAGE> m_usage;
};
