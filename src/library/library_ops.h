// The library operations of the command line and the shell. Each takes its
// operands as the user gave them (".SLB" is forced on a library, ".SLD" on a
// slide), shows its steps and asks its questions through the interaction, and
// gives back its failure instead of reporting it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/interaction.h"
#include "core/result.h"

namespace navora {

struct CreateRequest {
    std::string library;
    std::vector<std::string> slides;
};

struct AddRequest {
    std::string library;
    std::vector<std::string> slides;
};

struct DeleteRequest {
    std::string library;
    std::string entry;
};

// The entry of the slide's name is replaced by the slide.
struct UpdateRequest {
    std::string library;
    std::string slide;
};

struct ExtractRequest {
    std::string library;
    std::string entry;
    bool every = false;     // every entry, one after another, past damaged ones
    std::string directory;  // where the slides go, with its closing separator; empty: the current directory
    // When set, the entry is written to this file, over whatever holds its
    // name and without a question, instead of into the directory.
    std::string into_file;
};

// Extraction, then deletion of the entry.
struct RemoveRequest {
    std::string library;
    std::string entry;
    std::string directory;  // as for extraction
};

// The entries of `other` whose names `library` lacks are added to it.
struct MergeRequest {
    std::string library;
    std::string other;
};

struct ListRequest {
    std::string library;
    bool wide = false;  // six names to a line
};

// Declined: the user would not have an existing library replaced.
Result<Outcome> create_library(const CreateRequest& request, Interaction& ui);
Result<Outcome> add_slides(const AddRequest& request, Interaction& ui);
Result<Outcome> delete_entry(const DeleteRequest& request, Interaction& ui);
Result<Outcome> update_entry(const UpdateRequest& request, Interaction& ui);
// Declined: the one entry asked for was not written over an existing file.
// Other declined files of an explode are passed over.
Result<Outcome> extract_entries(const ExtractRequest& request, Interaction& ui);
// A declined extraction is no failure: the entry is deleted all the same.
Result<Outcome> remove_entry(const RemoveRequest& request, Interaction& ui);
Result<Outcome> merge_libraries(const MergeRequest& request, Interaction& ui);
// The listing goes to `write` piece by piece: a long directory is written as
// it is read. A directory cut short is listed as far as it goes, then fails.
Result<Outcome> list_library(const ListRequest& request, const std::function<void(std::string_view)>& write);

}  // namespace navora
