#include "foundation/ptrlist.h"

#include <new>

#include "foundation/memory.h"

PtrList::~PtrList()
{
    QelFree(items_);
}

bool PtrList::Reserve(uint64_t n)
{
    if (capacity_ >= n)
        return true;
    uint64_t capacity = (n + 255) & ~static_cast<uint64_t>(255);
    if (capacity < n || capacity > SIZE_MAX / sizeof(void*))
        return false;
    auto** items = static_cast<void**>(QelAlloc(static_cast<size_t>(capacity) * sizeof(void*)));
    if (!items)
        return false;
    QelMemCopy(items, items_, static_cast<size_t>(count_) * sizeof(void*));
    QelFree(items_);
    items_ = items;
    capacity_ = capacity;
    return true;
}

bool PtrList::GrowForOneMore()
{
    if (count_ < capacity_)
        return true;
    return Reserve(count_ + 1);
}

uint64_t PtrList::Append(void* item)
{
    if (!GrowForOneMore())
        throw std::bad_alloc();
    items_[count_++] = item;
    return count_;
}

void PtrList::Insert(uint64_t index, void* item)
{
    if (index > count_)
        index = count_;
    if (!GrowForOneMore())
        throw std::bad_alloc();
    QelMemMove(items_ + index + 1, items_ + index,
               static_cast<size_t>(count_ - index) * sizeof(void*));
    items_[index] = item;
    ++count_;
}

void PtrList::RemoveAt(uint64_t index)
{
    if (index >= count_)
        return;
    --count_;
    QelMemMove(items_ + index, items_ + index + 1,
               static_cast<size_t>(count_ - index) * sizeof(void*));
}

void PtrList::DeleteAt(uint64_t index)
{
    if (index >= count_)
        return;
    DeleteItem(items_[index]);
    RemoveAt(index);
}

int64_t PtrList::IndexOf(const void* item, uint64_t start) const
{
    for (uint64_t i = start; i < count_; ++i)
        if (items_[i] == item)
            return static_cast<int64_t>(i);
    return -1;
}

void PtrList::Move(uint64_t from, uint64_t to)
{
    if (from >= count_)
        return;
    uint64_t oldCount = count_;
    void* item = items_[from];
    RemoveAt(from);
    if (to >= oldCount)
        to = count_;
    Insert(to, item);
}

void PtrList::Delete(void* item)
{
    uint64_t kept = 0;
    for (uint64_t i = 0; i < count_; ++i)
        if (items_[i] != item)
            items_[kept++] = items_[i];
    count_ = kept;
    DeleteItem(item);
}

void PtrList::DeleteAll()
{
    while (count_ > 0)
        Delete(items_[0]);
}

void PtrList::DeleteItem(void*) {}
