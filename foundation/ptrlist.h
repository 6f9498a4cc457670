// Growable array of pointers (capacity in steps of 256 slots) and its typed,
// owning form. Removing an item never deletes it; deleting goes through the
// one virtual DeleteItem. The destructor frees only the array, so an owner
// deletes the items first (DeleteAll).
#pragma once

#include <cstdint>

class PtrList {
public:
    PtrList() = default;
    virtual ~PtrList();
    // Items are owned through DeleteItem, so a copy would delete them twice.
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    uint64_t Count() const { return count_; }
    uint64_t Capacity() const { return capacity_; }
    bool IsEmpty() const { return count_ == 0; }
    void* Item(uint64_t index) const { return items_[index]; }
    void SetItem(uint64_t index, void* item) { items_[index] = item; }

    // Grows the capacity to n rounded up to a multiple of 256.
    // Returns false when the allocation fails (the list is unchanged).
    bool Reserve(uint64_t n);

    uint64_t Append(void* item);
    uint64_t Add(void* item) { return Append(item); }
    void Insert(uint64_t index, void* item);
    void RemoveAt(uint64_t index);
    void DeleteAt(uint64_t index);
    void RemoveAll() { count_ = 0; }
    int64_t IndexOf(const void* item, uint64_t start = 0) const;
    // Takes the item out at `from` and inserts it at `to`, or last when `to`
    // is not below the old count.
    void Move(uint64_t from, uint64_t to);
    // Removes every occurrence, then deletes the item once (also when it
    // was not listed).
    void Delete(void* item);
    void DeleteAll();

protected:
    virtual void DeleteItem(void* item);

private:
    bool GrowForOneMore();

    uint64_t count_ = 0;
    void** items_ = nullptr;
    uint64_t capacity_ = 0;
};

template <class T>
class DynList : public PtrList {
public:
    DynList() = default;
    ~DynList() override = default;

    T* operator[](uint64_t index) const { return static_cast<T*>(Item(index)); }
    T* Get(uint64_t index) const { return static_cast<T*>(Item(index)); }
    uint64_t Append(T* item) { return PtrList::Append(item); }
    uint64_t Add(T* item) { return PtrList::Append(item); }
    void Insert(uint64_t index, T* item) { PtrList::Insert(index, item); }
    void Delete(T* item) { PtrList::Delete(item); }

protected:
    void DeleteItem(void* item) override { delete static_cast<T*>(item); }
};
