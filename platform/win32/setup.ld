/* Setup.exe's sections: one read-execute section for the code, the
   constants and the import table, then the resources and the relocations.
   The loader makes the import address table writable while it binds the
   imports, as it does in a read-only .rdata. ld fills the import and import
   address table directories from the symbols .idata$2, $4, $5 and $6, and
   from a section named .idata only when they are missing, so they are
   defined here, as image-relative addresses.

   How the patterns meet mingw-w64's import libraries (libkernel32.a and the
   rest): each holds a head member, libkernel32h.o, with the DLL's directory
   entry (.idata$2); a tail, libkernel32t.o, with the ends of its two lists
   (.idata$4, $5) and the DLL's name (.idata$7); and a member per function,
   libkernel32s01585.o and so on, with its list entries ($4, $5), its hint
   and name ($6), and in .idata$7 four bytes that only make the linker load
   the head. The EXCLUDE_FILE pattern keeps .idata$7 of every member but
   those named "s" and five digits, that is the heads' and tails', and
   /DISCARD/ below takes the four-byte words it leaves. An import library
   whose members are named otherwise would keep those words: four bytes a
   function, harmless. */
OUTPUT_FORMAT(pei-i386)
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + __section_alignment__ :
  {
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
    *(.rdata)
    *(SORT(.rdata$*))
    /* Kept, so that they cannot slip away unseen: see the ASSERT below. */
    __velk_start_up_sections = .;
    KEEP (*(.ctors .ctors.* .dtors .dtors.* .init_array* .fini_array*))
    KEEP (*(.CRT$*))
    KEEP (*(.tls .tls$* .tls.*))
    __velk_start_up_sections_end = .;
    . = ALIGN(4);
    ".idata$2" = ABSOLUTE(.) - __image_base__;
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    /* The end of the import list. */
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    ".idata$4" = ABSOLUTE(.) - __image_base__;
    KEEP (SORT(*)(.idata$4))
    ".idata$5" = ABSOLUTE(.) - __image_base__;
    KEEP (SORT(*)(.idata$5))
    ".idata$6" = ABSOLUTE(.) - __image_base__;
    KEEP (SORT(*)(.idata$6))
    KEEP (SORT(EXCLUDE_FILE(*:*s[0-9][0-9][0-9][0-9][0-9].o) *)(.idata$7))
  }
  /* Setup.exe writes no static data; should some come, it has its own
     writable sections. */
  .data BLOCK(__section_alignment__) :
  {
    *(.data)
    *(SORT(.data$*))
  }
  .bss BLOCK(__section_alignment__) :
  {
    *(.bss)
    *(COMMON)
  }
  /DISCARD/ :
  {
    *(.debug$S)
    *(.debug$T)
    *(.debug$F)
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
    *(.idata$7)
  }
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
  {
    KEEP (*(.rsrc))
    KEEP (*(.rsrc$*))
  }
  .reloc BLOCK(__section_alignment__) :
  {
    *(.reloc)
  }
}
/* gcc emulates thread_local for this target, in libgcc, rather than with
   a .tls section. */
ASSERT(!DEFINED(___emutls_get_address),
  "Setup.exe has no C run-time start-up: thread_local, which gcc emulates here through libgcc (__emutls_get_address, some 4 KiB), has no place in it. Keep thread_local out of its code.")
ASSERT(__velk_start_up_sections_end == __velk_start_up_sections,
  "Setup.exe has no C run-time start-up: a static constructor or destructor (.ctors, .dtors), a CRT initialiser (.CRT$*) or thread-local storage (.tls) would never run. Keep namespace-scope objects with constructors and thread_local out of its code.")
