#pragma once

namespace korvel {

class ClassRegistry;

// The data classes stored layouts may name. The field classes and
// TDataSource belong to the start-up set every report file may use; the
// dataset and connection classes are registered by whoever offers them
// (the dataset kinds register TTable and TQuery).
void registerFieldClasses(ClassRegistry &registry);
void registerDataSetClasses(ClassRegistry &registry);

} // namespace korvel
