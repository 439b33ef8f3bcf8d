// The whole model held aside while another use of the tables runs in the same process (the
// editor reads a saved text back with the control-file reader, which starts from the reset of
// the run state): every item the model's headers declare, the registered tables among them,
// copied, and the work arrays moved out whole, so that the other use allocates its own. Given
// back, the model holds what it held, value for value, and the other use leaves nothing.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lkrn_model_copy {

class Held_Model {
public:
    // Takes the copy; the model itself is left as it was but for the work arrays, which hold
    // another set (unallocated the first time) until given back. One hold at a time.
    Held_Model();
    // Gives everything held back, on every way out of the scope, a stop included.
    ~Held_Model();
    Held_Model(const Held_Model &) = delete;
    Held_Model &operator=(const Held_Model &) = delete;

    // Items of the layers above that the other use changes too, held and given back with the
    // model's.
    template <class... T> void also(T &...x);

    // One item and the storage of its copy, kept from one hold to the next: a copy into
    // storage already had costs no new pages.
    struct Item {
        virtual ~Item() = default;
        virtual void hold() = 0;
        virtual void give_back() = 0;
    };

    // The kept item of the object at address, made by make the first time, and its hold.
    static Item &kept(const void *address, std::unique_ptr<Item> (*make)(void *));
    void hold(Item &item);

private:
    void give_back();
    std::vector<Item *> held_;
};

// Test support: a copy of the items the held model copies, and the items that hold other
// values now (their positions in the order taken; records that own storage and have no
// comparison are not checked, and counted in unchecked), then the registered tables by their
// images (their positions after the items).
class Model_Image {
public:
    Model_Image();
    std::vector<int> differing(int &unchecked) const;

private:
    std::vector<std::function<bool(int &)>> checks_;
};

namespace detail {
template <class T> struct Copied final : Held_Model::Item {
    explicit Copied(T &x) : live(x) {}
    void hold() override {
        if (copy)
            *copy = live;
        else
            copy = std::make_unique<T>(live);
    }
    void give_back() override { live = std::move(*copy); }
    static std::unique_ptr<Held_Model::Item> make(void *x) {
        return std::make_unique<Copied>(*static_cast<T *>(x));
    }
    T &live;
    std::unique_ptr<T> copy;
};
} // namespace detail

template <class... T> void Held_Model::also(T &...x) {
    (hold(kept(&x, &detail::Copied<T>::make)), ...);
}

} // namespace lkrn_model_copy
