// The collision kit: triangle models held as trees of oriented bounding
// boxes, and the interference test between two placed models.
//
// A model is begun, receives its triangles (three positions and an integer
// id each, the caller's face index) and is ended. The collide call places
// each model by a rotation R (3x3, column convention: world = R p + T) and a
// translation T and answers 0 on success; afterwards the number of contacts
// and the two triangle ids of each contact (first model's id first) can be
// read. Contacts are kept per thread, until the next collide call of that
// thread.
#pragma once

#include <cstdint>

namespace zcoll {

// Collide modes.
constexpr int kAllContacts = 1;
constexpr int kFirstContact = 2;

// Results of the kit's calls.
constexpr int kOk = 0;
constexpr int kErrNullModel = 1;      // a null model was given
constexpr int kErrModelNotEnded = 2;  // collide on a model still being built
constexpr int kErrModelEnded = 3;     // triangles added to an ended model
constexpr int kErrModelNotBegun = 4;  // triangles added before BeginModel
constexpr int kErrBadMode = 5;        // collide mode other than 1 or 2
constexpr int kErrBuildFailed = 6;    // the tree could not be built

struct ContactPair {
    int32_t id1 = 0;  // triangle id in the first model
    int32_t id2 = 0;  // triangle id in the second model
};

class Model {
public:
    Model();
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Starts a new model, discarding any previous content.
    int BeginModel();
    int AddTri(const float p1[3], const float p2[3], const float p3[3], int id);
    int AddTri(const double p1[3], const double p2[3], const double p3[3], int id);
    // Builds the tree. An empty model is valid: it touches nothing.
    int EndModel();

    int TriangleCount() const;
    bool IsEnded() const;

    struct Impl;
    Impl* impl() const { return impl_; }

private:
    Impl* impl_;
};

int Collide(const double R1[3][3], const double T1[3], const Model* model1, const double R2[3][3], const double T2[3],
            const Model* model2, int mode);

// Contacts of the calling thread's last collide call (none after a failed one).
int ContactCount();
// The i-th contact; an index out of range gives {-1, -1}.
ContactPair Contact(int i);

}  // namespace zcoll
