# Fails when a file of a layer includes a layer that it must not know. The
# compiler already refuses most of these (each layer's include path holds only
# what it links); this also catches paths relative to the file, app/ reaching
# past the main form into mapview/, and Qt in the main form.
#
#     cmake -DROOT=<source folder> -P CheckLayers.cmake

# layer: its files, then the folders its quoted includes may name.
set(layers forms mapview unit1 app)
set(forms_files forms/*.h forms/*.cpp)
set(forms_allowed forms)
set(mapview_files mapview/*.h mapview/*.cpp)
set(mapview_allowed forms mapview)
set(unit1_files Unit1.h Unit1.cpp)
set(unit1_allowed forms mapview)
set(app_files app/*.h app/*.cpp)
set(app_allowed forms)

set(faults "")
foreach(layer IN LISTS layers)
  set(patterns "")
  foreach(pattern IN LISTS ${layer}_files)
    list(APPEND patterns ${ROOT}/${pattern})
  endforeach()
  file(GLOB files ${patterns})
  foreach(file IN LISTS files)
    get_filename_component(folder ${file} DIRECTORY)
    file(RELATIVE_PATH shown ${ROOT} ${file})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "\"([^\"]+)\"")
        set(name ${CMAKE_MATCH_1})
        set(known -1)
        if(name MATCHES "\\.\\.")
          # A path relative to the file can reach any layer.
        elseif(name MATCHES "^([^/]+)/")
          list(FIND ${layer}_allowed ${CMAKE_MATCH_1} known)
        elseif(EXISTS ${folder}/${name})
          set(known 0)
        elseif(name STREQUAL "Unit1.h" AND layer STREQUAL "app")
          set(known 0)
        endif()
        if(known EQUAL -1)
          string(APPEND faults "${shown}: ${line}\n")
        endif()
      elseif(layer STREQUAL "unit1" AND line MATCHES "<Q")
        string(APPEND faults "${shown}: ${line} (the main form uses no Qt type)\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the layers (forms/ knows only Qt; mapview/ knows forms/; "
                      "the main form knows both; app/ knows the main form and forms/):\n${faults}")
endif()
