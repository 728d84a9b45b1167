// What the template (the administrator's own database, built from sql/)
// holds, read in his session there: its shape as facts, its code and the
// rows the schema keeps as SQL for the owner's session.
#pragma once

#include <string>
#include <vector>

namespace dbadmin {

struct TemplateParts {
    std::vector<std::string> facts;       // JSON, in the order of owner.sql's t_* tables
    std::vector<std::string> serwerCode;  // the template's functions of the schema serwer
    std::string code;                     // the owner's code (functions, views, triggers, policies)
    std::string rows;                     // the rows of sql/upgrade/template_tables
};

// Reads the template TEMPLATE for a database whose owner role is OWNER.
TemplateParts readTemplate(const std::string &templateName, const std::string &owner);

// The output of a program run with ARGS (no shell), or a failure naming it.
std::string runProgram(const std::vector<std::string> &args);

} // namespace dbadmin
