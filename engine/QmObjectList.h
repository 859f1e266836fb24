#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

// An ordered list that owns its items: removing or clearing frees them.
template <typename T> class TQmObjectList {
public:
    TQmObjectList() = default;
    TQmObjectList(const TQmObjectList&) = delete;
    TQmObjectList& operator=(const TQmObjectList&) = delete;
    virtual ~TQmObjectList() = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    T* Items(int index) const
    {
        if (index < 0 || index >= Count())
            throw std::out_of_range("List index out of bounds");
        return FItems[static_cast<size_t>(index)].get();
    }
    // The index of item itself; -1 when the list does not hold it.
    int IndexOf(const T* item) const
    {
        for (size_t i = 0; i < FItems.size(); ++i) {
            if (FItems[i].get() == item)
                return static_cast<int>(i);
        }
        return -1;
    }
    // Takes ownership of item and returns its index.
    virtual int Add(std::unique_ptr<T> item)
    {
        FItems.push_back(std::move(item));
        return Count() - 1;
    }
    void Insert(int index, std::unique_ptr<T> item)
    {
        FItems.insert(FItems.begin() + index, std::move(item));
    }
    void Delete(int index)
    {
        Items(index);
        FItems.erase(FItems.begin() + index);
    }
    void Move(int from, int to)
    {
        auto item = std::move(FItems[static_cast<size_t>(from)]);
        FItems.erase(FItems.begin() + from);
        FItems.insert(FItems.begin() + to, std::move(item));
    }
    virtual void Clear() { FItems.clear(); }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<T>> FItems;
};
