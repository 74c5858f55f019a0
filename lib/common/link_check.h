// SPDX-License-Identifier: Apache-2.0
// Whether the symbolic links from a name to the file it stands for may be
// followed to write that file. In a sticky folder (the system's temporary
// folder, a group's shared folder) anyone may plant a link under a name that
// another user is about to write; the kernel refuses to follow such a link
// when its owner is neither the user nor the folder's owner, and a save
// that reads the link itself and renames onto its file must refuse it in
// the same way. A link that leads to no file is followed only when every
// link on the way is the user's own: a planted one would make the user
// create a file where another user chose.
#pragma once

#include <string>

// "" when the links may be followed (or name is no link); otherwise the
// problem, naming what ("the report") and name.
std::string link_problem(const std::string& name, const std::string& what);
